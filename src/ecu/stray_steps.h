#pragma once
// Steps a move of the ECU's own overtook. The ECU carries commands out in the
// order they came: a step still on its way when the ECU moved its cursor or
// changed its page lands on the cell under its new cursor, and nothing can
// call it back. The frames around the move tell where it went: once nothing
// more can come of the steps they are judged, and where they show beyond
// doubt that the steps landed, the cell is stepped back to what it held.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <QString>

#include "ecu/ecu_frame.h"
#include "ecu/ecu_model.h"

using Frame_Bytes = std::array<uint8_t, Frame_Length>;

// What became of the steps a move overtook.
struct Stray_Steps {
    // The steps that may have gone elsewhere (the landed ones where the
    // frames show them land); empty: none went astray.
    std::string Commands;
    Ecu_Place At;            // where the move took the ECU: the steps' cell is its cursor
    // The frames after the move show the pages the steps were sent on, so
    // what reached their own cell shows there; otherwise those not shown
    // landing may have reached it before the move.
    bool Own_Pages_Shown = false;
    bool Cell_Shown = false; // the cursor is on one of the 64 cells a frame shows
    int Value = 0;           // that cell in the newest frame of its page
    // The frames show the steps land there, from Before to Landed_At, and
    // nothing else change.
    bool Landed = false;
    int Before = 0;
    int Landed_At = 0;
    // Landed, and as many steps back undo them exactly (no range mode that
    // sets several rows from the one shown).
    bool Undoable = false;
    bool Put_Back = false; // the frames show the cell back at Before

    bool Any() const { return !Commands.empty(); }
};

// The frames around a move.
struct Stray_Evidence {
    std::string_view Overtaken; // the commands the move overtook
    bool Before_Known = false;
    Frame_Bytes Before{};       // the last frame taken before the move
    Frame_Bytes First{};        // the frame that showed it
    Frame_Bytes Last{};         // the newest, once nothing more can come of the commands
    bool Moved_Again = false;   // the ECU moved by itself once more meanwhile
};

// Where the overtaken steps may have gone. They landed only where every one
// is accounted for: on the same pages, the frame before the move shows the
// cell's old value, and the steps the frames show on their own cell and on
// the new one are no more than were overtaken; on other pages, the frame
// that showed the move has the old value and the frames after it show every
// overtaken step land. Any other change of the shown cells makes it a guess.
Stray_Steps Judge_Stray_Steps(const Stray_Evidence& evidence);

// After an exchange ended on a move of the ECU's own (Link_Model().Moves()
// is no longer `moves_before`): serves the line until the overtaken steps
// can show no more, judges the frames, steps a cell they landed on back
// where that is beyond doubt, and tells the status bar. Nothing when the
// move overtook no step.
Stray_Steps Settle_Stray_Steps(uint64_t moves_before);

// For a box: what became of the steps, naming their cell `where` (by
// default its chip, page and cell). Empty when none went astray.
QString Stray_Steps_Text(const Stray_Steps& stray, const QString& where = QString());
// For the status bar: where the ECU moved, and what became of the steps.
QString Stray_Steps_Status(const Stray_Steps& stray);
