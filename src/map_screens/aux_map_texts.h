#pragma once
// The auxiliary maps screen's plain rules: its six map groups and their
// paging, and the read-out of a map (axis strip, cursor value, vertical axis,
// caption, configuration item texts). Values in, values out.
#include <array>
#include <optional>
#include <QString>

enum class Aux_Map_Group { Cam, Sport, Gear, Fbw, Gpo5, Gpo6 };

constexpr std::array<Aux_Map_Group, 6> Aux_Map_Groups{Aux_Map_Group::Cam,  Aux_Map_Group::Sport,
                                                      Aux_Map_Group::Gear, Aux_Map_Group::Fbw,
                                                      Aux_Map_Group::Gpo5, Aux_Map_Group::Gpo6};

struct Aux_Group_Info {
    const char* Button;  // the widget name of the group's button
    const char* Caption; // the button's text
    int First_Map;
};

const Aux_Group_Info& Aux_Group(Aux_Map_Group group);

// The group an activation opens: Cam in VVTi mode, else FBW in FBW mode, else Gear.
Aux_Map_Group Aux_Activation_Group(bool vvti_mode, bool fbw_mode);

struct Aux_Page_Step {
    int Page = 0;
    // The FBW group's jumps (47-60-61-63 and back) only select the page;
    // every other step also clears the ramp marks.
    bool Jump = false;
};

// Page Up and Page Down within a group, tested against the page shown (which
// may lie outside the group when another window selected it). Nothing at the
// ends of the group.
std::optional<Aux_Page_Step> Aux_Next_Page(Aux_Map_Group group, int page);
std::optional<Aux_Page_Step> Aux_Previous_Page(Aux_Map_Group group, int page);

// The shift maps 16..43 draw bands and ghost marks; the even ones are the
// shift-down maps.
constexpr bool Is_Aux_Shift_Map(int page) { return page >= 16 && page <= 43; }
constexpr bool Is_Aux_Shift_Down_Map(int page) { return Is_Aux_Shift_Map(page) && page % 2 == 0; }

// Which of the three axis strips under the graph is visible on a page.
enum class Aux_Axis { Engine_Speed, Temperature, Cell_Number };
Aux_Axis Aux_Axis_Of_Page(int page);

// The texts of the three axis labels, as laid out.
QString Aux_Axis_Text(Aux_Axis axis);

// The map caption of a page; the range texts replace the single-gear texts
// of the shift maps while the range captions are on.
QString Aux_Map_Caption(int page, bool range_group_captions);

// The text of configuration item `item` (0..31) with value v: the number
// shown (v, or v x 60 for the RPM items) followed by the item's text.
QString Aux_Config_Item_Text(int item, int v);

struct Aux_Read_Out {
    std::optional<QString> Value; // lbl_Pers; nothing leaves it as it was
    QString Axis_Bottom;          // Label5
    QString Axis_Middle;          // Label3
    QString Axis_Top;             // Label2
    QString Caption;              // lbl_Temp
};

// The read-out of the cursor cell of page `page` (0..63), whose value v is
// cell `cursor` of the shown map. Nothing when the labels keep what they
// showed: a cursor on the next map's cells (32..63) outside the configuration
// page, or a shift-map speed with no cylinder count to divide by.
std::optional<Aux_Read_Out> Aux_Page_Read_Out(int page, int cursor, int v, int cylinder_count,
                                              bool range_group_captions);
