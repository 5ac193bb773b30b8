#pragma once
// Points COM1 ... COM15 at test devices through the settings, as a user
// would: every number not given has no device.
#include <map>
#include <string>

class Com_Port_Setup {
public:
    explicit Com_Port_Setup(const std::map<int, std::string>& devices = {});
    ~Com_Port_Setup(); // forgets the settings again
    void Point(int number, const std::string& device);
};
