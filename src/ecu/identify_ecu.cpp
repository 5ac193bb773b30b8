// Which ECU streams on the live end: the 86-byte variant (and its model from
// the chip code), or the 51-byte variant.
#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/frame_sync.h"
#include "ecu/serial_link.h"

namespace {

// The model and chip family of the chip code.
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
    const Sighting seen = Sight_Ecu();
    if (seen.Layout == 0)
        return seen.Bytes_Came ? 2 : 1;

    Connection.Chip_Family = 0;
    if (seen.Layout == Frame_Sync::Long_Frame) {
        const auto chip_code = static_cast<uint8_t>(seen.Frame[Frame_Byte::Chip_Code]);
        Identify_Model(chip_code);
        Know_Chip(chip_code);
        Connection.Tuner_Opened = false;
        Connection.Ecu_Variant_Name = Variant_Long_Frames;
        return 0;
    }
    Connection.Ecu_Model_Name = QStringLiteral("Unknown ID");
    Connection.Ecu_Variant_Name = Variant_Short_Frames;
    return 0;
}
