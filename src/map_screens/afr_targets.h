#pragma once
// The tuning screen's air-fuel ratio targets: for every page, eight target
// indexes into the current lambda sensor type's table, one per load-column
// group. They are the program's own data, kept in the per-user settings store
// under the executable's name (section " 4" for page 4, keys " 1" to " 8",
// values as " 12"), and never sent to the ECU.
#include <cstdint>
#include <QString>

constexpr int Afr_Point_Count = 8;

// The settings application of the targets: the executable's name.
QString Afr_Target_Application();
// A whole number as the targets' keys and values are written: a blank before
// a number that is not negative (" 4", "-3").
QString Afr_Key_Text(long long number);

// The last index of the current lambda type's table (0 while none is chosen).
int32_t Afr_Last_Index();
// The stored target of a page and point: a missing or damaged value reads 0,
// and every value is held within 0..Afr_Last_Index().
int32_t Get_Afr_Target(int page, int point);
void Save_Afr_Target(int page, int point, int32_t value);
// The value for every page from first to last in ascending order; nothing
// when first is above last.
void Save_Afr_Target_Range(int first_page, int point, int32_t value, int last_page);

// The ratio a target index stands for with the current lambda type (the
// table read from its far end on an inverted sensor).
float Afr_Target_Ratio(int32_t index);
