#pragma once
// COM1 ... COM15 on Linux: COMn is the device path stored in the settings
// ("Ostrevane" / "Ports" / "COMn"); a number without a setting takes, in
// order, the next /dev/ttyUSB* and then /dev/ttyACM* device (numeric order).
// An empty setting means "no device" for that number.
#include <string>
#include <vector>

constexpr int Com_Port_Count = 15;

// The device path of COMn (1-15); empty when none.
std::string Com_Port_Device(int number);

// Reads the settings and the /dev folder again (called before a probe).
void Refresh_Com_Port_Table();

// The automatic candidates, for tests: ttyUSB* then ttyACM* under `dev_folder`.
std::vector<std::string> Serial_Device_Candidates(const std::string& dev_folder = "/dev");
