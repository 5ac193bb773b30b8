// Which ECU streams on the open port: the 86-byte variant (and its model
// from the chip code), the 51-byte variant, or an unknown device.
#include "core/time_stamps.h"
#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/serial_link.h"
#include "ecu/sim/port_sim.h"

namespace {

// The model and chip family of the chip code at character 171.
void Identify_Model(uint8_t chip_code)
{
    if ((chip_code >= 2 && chip_code <= 7) || chip_code == 17 || (chip_code >= 22 && chip_code <= 26)) {
        Connection.Ecu_Model_Name = QStringLiteral("Ozmira V6");
        Connection.Chip_Family = Chip_Fuel;
    } else if (chip_code == Chip_Trig || chip_code == Chip_Fuel || chip_code == Chip_Aux) {
        Connection.Ecu_Model_Name = QStringLiteral("Zelt V1.2");
        Connection.Chip_Family = chip_code;
    } else if (chip_code == Chip_Single_A) {
        Connection.Ecu_Model_Name = QStringLiteral("Renu V1.2");
        Connection.Chip_Family = Chip_Fuel;
    } else if (chip_code == Chip_Single_B) {
        Connection.Ecu_Model_Name = QStringLiteral("Tavi  V1.2");
        Connection.Chip_Family = Chip_Fuel;
    }
    // any other code: the model stays as it was, the family 0
}

} // namespace

int16_t Identify_ECU()
{
    std::string s;
    Serial.Loose_Frame_Check = false; // each identification judges frames afresh
    if (Serial.Offline_Mode) {
        const std::string frame = objPortSim ? objPortSim->getPortStr() : std::string();
        s = frame + frame;
    } else {
        s = Synchronize_Frames(true);
        const SYSTEMTIME stamp = Get_Time();
        while (PORT().InBufferCount() < 2 * Frame_Length) {
            if (Time_Elapsed(stamp).Second > 0 || !PORT().PortOpen()) {
                Serial.Loose_Frame_Check = false;
                return 1;
            }
            PORT().Wait_For_Input(1);
        }
        if (s.empty())
            return 2;
        PORT().Set_InputLen(Frame_Length);
        s += PORT().Input();
        s += PORT().Input();
    }

    Connection.Chip_Family = 0;
    if (End_Marker_At(s, 86) && End_Marker_At(s, 172)) {
        Identify_Model(static_cast<uint8_t>(s[170]));
        Connection.Tuner_Opened = false;
        Connection.Ecu_Variant_Name = Variant_Long_Frames;
        return 0;
    }
    if (End_Marker_At(s, 51) && End_Marker_At(s, 102) && End_Marker_At(s, 153) && End_Marker_At(s, 204)) {
        Connection.Ecu_Model_Name = QStringLiteral("Unknown ID");
        Connection.Ecu_Variant_Name = Variant_Short_Frames;
        return 0;
    }
    Connection.Ecu_Variant_Name = Variant_Unknown;
    Connection.Ecu_Model_Name = QStringLiteral("Unknown ID");
    return 0;
}
