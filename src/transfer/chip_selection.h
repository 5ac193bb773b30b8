#pragma once
// Brings the ECU to one of its chips for a map-file transfer: the chip
// command goes out every 500 ms until a frame taken after it shows the chip's
// code, for about 5 s at most.
#include "transfer/map_file_names.h"

enum class Chip_Selection { Selected, No_Answer, Connection_Lost };

Chip_Selection Select_Map_Chip(const Map_Chip& chip);

// What the user is told when a selection failed; `action` is "save" or "load".
QString Chip_Selection_Failure_Text(Chip_Selection result, const Map_Chip& chip, const QString& action);

// Milliseconds between two chip commands, and the tries before giving up.
constexpr int Chip_Command_Interval_Ms = 500;
constexpr int Chip_Command_Tries = 10;

// Serves the event queue once, which takes one frame, and pauses a
// millisecond unless a served frame has another waiting behind it.
void Serve_Frames();
