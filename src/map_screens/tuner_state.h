#pragma once
// The tuning screen's own plain state, as one record: a new record is the
// state at program start, so the screen resets it with one assignment. What
// carries a host or callbacks (the cell stepper, the two bar graphs, the ramp,
// the follow, the targets, the panel's context) lives beside it in frm_Tuner
// and is reset there.
#include <cstdint>

struct Tuner_State {
    bool Display_On = false;     // the display gate
    bool Keys_Enabled = false;
    bool Fuel_Graph_Selected = false;
    bool Ign_Graph_Selected = false;
    int16_t Caption_State = 0;   // 1 drawn with the fuel graph selected, 2 with the ignition graph
    int16_t Caption_Page = -1;   // the page last captioned
    int16_t Saved_Cursor_Cell = 0;
    bool Activated_Since_Load = false; // the first activation after load puts the cursor on cell 0
    // Just opened, the screen could not select its first page (an exchange
    // held the line, an ended connection's exchange was acting, or the ECU
    // did not answer): the keeper selects it as the frames come, and until
    // it shows the screen takes neither the ECU's page for its own nor a key.
    bool Own_Page_Pending = false;
    int16_t Graph_Height = 0;
    int16_t Ign_Limit = 0;       // raw limit of cells 32-63, taken at each activation
    bool Auto_Load_On = false;
    bool Auto_Rpm_On = false;
    int32_t Shown_Range_Mode = 0; // 0, 2 or 3 for the range modes '0', '1', '2'
    bool Afr_Edit_Mode = false;
    bool Lambda_Correct_On = false; // nothing sets it
    bool Matrix_View_On = false;  // the 2-D view (dormant: nothing turns it on)
    bool Slice_Drawn = false;
    bool History_Loaded = false;  // the view's map copies were read (set as the read starts)
    int Last_Slice_Column = 0;    // what the slice drew last
    int Last_Slice_Value = 0;
    int32_t Last_History_Progress = 0;
    bool Lambda_Region_On = false; // a switch of the page display that nothing sets
    int16_t Active_First_Cell = 0;
    int16_t Active_Last_Cell = 31;
    uint32_t Range_Label_Colour = 0; // &HBBGGRR; 0 until first set
    int32_t Afr_Point = 1;
    int32_t Afr_Point_Marked = 0;
    float Afr_Smoothed = 0; // the measured ratio of the lambda correction, smoothed
};
