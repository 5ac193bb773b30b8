#pragma once
// The four dials: what their needles and captions show for the chip that
// answers. The fuel chips show ignition, injection, acceleration and duty;
// the aux chip cam or throttle values; the trig chip two counts. A needle or
// caption that the chip leaves alone keeps what the last tick gave it.
#include <array>
#include <optional>
#include <vector>
#include <QString>

#include "live_panel/panel_readings.h"

// Needles Dial_Ign_Angle(0) to Dial_Ign_Angle(5): 0 and 3 on dial 0 (live
// value and preset), 1 on dial 1, 2 on dial 2, 4 and 5 on the two halves of dial 3.
constexpr int Dial_Needle_Count = 6;

struct Dial_Update {
    std::array<std::optional<double>, Dial_Needle_Count> Needle; // angles in degrees
    std::optional<QString> Caption_31; // dial 0's caption, Label26(31)
    std::optional<QString> Caption_32; // dial 1's, Label26(32)
    std::optional<QString> Caption_73; // dial 2's, Label26(73)
    bool Place_View_Button = false;    // the fuel chips keep Label28 beside the panel
};
Dial_Update Compute_Dials(const Panel_Readings& r);

// The dial a needle stands on.
int Dial_Of_Needle(int needle);

// Faces: the title (the caption label's text on the form) and the scale texts.
struct Dial_Face_Text {
    QString Title;
    std::vector<QString> Scale;
    std::vector<double> Scale_Angle; // where each scale text stands
};
// Dial 0 to 2; 3 and 4 are the left and right halves of dial 3.
const Dial_Face_Text& Dial_Face(int face);
