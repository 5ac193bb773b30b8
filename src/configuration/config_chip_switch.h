#pragma once
// Brings the ECU to the configuration page of the chip a tab belongs to. The
// ECU may never switch (a single-chip ECU that claims three, a lost line):
// the loops give up after a few seconds or passes instead of holding the
// screen, and stop at once when the connection is gone.
#include <initializer_list>
#include <string>

enum class Config_Switch { Done, Gave_Up, Lost };

struct Config_Switch_Limits {
    int Max_Passes = 10; // of each loop
    int Max_Ms = 3000;   // for the whole switch
};

// Sends the chip command until the frame shows one of `chips`, then "C"
// until it shows the configuration page (pausing `pause_after_c_ms` after
// each), then polls the page once more.
Config_Switch Show_Config_Page_Of(std::initializer_list<int> chips, const std::string& chip_command,
                                  int pause_after_c_ms = 0, Config_Switch_Limits limits = {});

// Shows the configuration page of the chip in use and reads three more
// frames; no box: the caller says what went wrong. True when the page came.
bool Poll_Config_Page();
