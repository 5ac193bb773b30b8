#pragma once
// The link table: windows command one another by filling a slot and calling
// the target's Activate_Link_Processing; the target reads the newest slot.
#include <array>
#include <cstdint>
#include <QString>

struct Link_Entry {
    QString Link_Command;
    QString Link_Spare;
    QString Link_Source = QStringLiteral("NULL"); // "NULL" marks a free slot
    float Link_Value = 0;
    float Link_Max = 0;
    QString Link_Caption;
    QString Link_Text;
    QString Link_File;
};

constexpr int Link_Slot_Count = 21; // at most 20 in use; the last stays free
constexpr int Link_Slots_Usable = 20;

extern std::array<Link_Entry, Link_Slot_Count> Link_Table;
extern int16_t Links_Used;

void Init_Links();
// Takes the lowest free slot for source and command and returns its number.
// A 21st link in use shows "No Link Space" and ends the program in order.
int Set_Link(const QString& source, const QString& command);
int Count_Links();
// The newest link while links are released in reverse order of taking; 0 when none.
int Get_Current_Link();
void Clear_Link(int slot);

void Reset_Link_State();
