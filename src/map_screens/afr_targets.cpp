/*
 * Reads and saves air-fuel ratio targets in the settings store and turns a target index into a
 * ratio. The global Current_Lambda sets the range: Afr_Last_Index bounds both the reads and the
 * ratio lookup. Saves go straight to the store, so a holder of Afr_Page_Targets must call Forget
 * after one, or Get keeps returning the old values.
 */
#include "map_screens/afr_targets.h"

#include <algorithm>

#include "ecu/conversions.h"
#include "ecu/lambda_types.h"
#include "platform/folders.h"

QString Afr_Target_Application() { return Executable_Name(); }

QString Afr_Key_Text(long long number)
{
    const QString digits = QString::number(number);
    return number >= 0 ? QLatin1Char(' ') + digits : digits;
}

// The clamp keeps an index bounded by this result inside the lambda table, whatever Lambda_Last
// holds.
int32_t Afr_Last_Index() { return std::clamp<int32_t>(Current_Lambda.Lambda_Last, 0, Lambda_Table_Size - 1); }

bool Afr_Scale_Known() { return Current_Lambda.Lambda_Index != 0 && Afr_Last_Index() > 0; }

int32_t Get_Afr_Target(int page, int point)
{
    return Get_Setting_Int(Afr_Target_Application(), Afr_Key_Text(page), Afr_Key_Text(point), 0, 0,
                           Afr_Last_Index());
}

Setting_Save Save_Afr_Target(int page, int point, int32_t value)
{
    // The value is not bounded here; Get_Afr_Target holds it in range on reading.
    return Save_Setting(Afr_Target_Application(), Afr_Key_Text(page), Afr_Key_Text(point), Afr_Key_Text(value));
}

Setting_Save Save_Afr_Target_Range(int first_page, int point, int32_t value, int last_page)
{
    // One write for all the pages: a failure keeps every page as it was.
    std::vector<Setting_Entry> entries;
    for (int page = first_page; page <= last_page; ++page)
        entries.push_back({Afr_Key_Text(page), Afr_Key_Text(point), Afr_Key_Text(value)});
    if (entries.empty())
        return {true, QString()};
    return Save_Settings(Afr_Target_Application(), entries);
}

int32_t Afr_Page_Targets::Get(int page, int point)
{
    if (point < 1 || point > Afr_Point_Count)
        return 0;
    // A read depends on the lambda type only through its last index; the
    // ratio of each target is taken from the type at drawing time.
    const int32_t last = Afr_Last_Index();
    // All eight points are read together on a change, so the other seven then need no store
    // access.
    if (!valid_ || page != page_ || last != last_index_) {
        for (int i = 1; i <= Afr_Point_Count; ++i)
            targets_[static_cast<size_t>(i)] = Get_Afr_Target(page, i);
        page_ = page;
        last_index_ = last;
        valid_ = true;
    }
    return targets_[static_cast<size_t>(point)];
}

float Afr_Target_Ratio(int32_t index)
{
    const int32_t last = Afr_Last_Index();
    index = std::clamp(index, 0, last);
    // With a last index of 20, target 3 reads entry 17 on an inverted sensor.
    const int32_t entry = Current_Lambda.Lambda_Inverted ? last - index : index;
    return Afr_From_Lambda(static_cast<uint8_t>(entry), -1);
}
