#pragma once
// The tuning screen's air-fuel ratio targets: for every page, eight target
// indexes into the current lambda sensor type's table, one per load-column
// group. They are the program's own data, kept in the per-user settings store
// under the executable's name (section " 4" for page 4, keys " 1" to " 8",
// values as " 12"), and never sent to the ECU.
#include <array>
#include <cstdint>
#include <QString>

#include "platform/settings_store.h"

constexpr int Afr_Point_Count = 8;

// The settings application of the targets: the executable's name.
QString Afr_Target_Application();
// A whole number as the targets' keys and values are written: a blank before
// a number that is not negative (" 4", "-3").
QString Afr_Key_Text(long long number);

// The last index of the current lambda type's table (0 while none is chosen).
int32_t Afr_Last_Index();
// A lambda type is known, so a target means a ratio and may be stepped.
bool Afr_Scale_Known();
// The stored target of a page and point: a missing or damaged value reads 0,
// and every value is held within 0..Afr_Last_Index().
int32_t Get_Afr_Target(int page, int point);
// A failed save leaves the stored value as it was and says why.
Setting_Save Save_Afr_Target(int page, int point, int32_t value);
// The value for every page from first to last in ascending order; nothing
// (a success) when first is above last. All pages are kept in one write, or
// none.
Setting_Save Save_Afr_Target_Range(int first_page, int point, int32_t value, int last_page);

// The eight targets of the page on show, read from the store once and kept
// until the page or the lambda type's table changes or Forget is called: the
// tuning screen draws them on every frame, and reading the store costs file
// accesses each time.
class Afr_Page_Targets {
public:
    // The stored target of the page's point (1-8), as Get_Afr_Target reads it.
    int32_t Get(int page, int point);
    // The next Get reads the store again (after the targets were saved).
    void Forget() { valid_ = false; }

private:
    bool valid_ = false;
    int page_ = 0;
    int32_t last_index_ = 0;
    std::array<int32_t, Afr_Point_Count + 1> targets_{}; // 1-8
};

// The ratio a target index stands for with the current lambda type (the
// table read from its far end on an inverted sensor).
float Afr_Target_Ratio(int32_t index);
