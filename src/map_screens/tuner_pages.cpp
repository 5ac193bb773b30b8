/*
 * Turns a frame's page byte into a usable page number, gives a map row its RPM, and decides which
 * pages and cells may be changed as maps.
 */
#include "map_screens/tuner_pages.h"

#include "ecu/conversions.h"
#include "ecu/ecu_frame.h"
#include "ecu/setup_read.h"
#include "platform/numeric.h"

int16_t Get_Page(uint8_t& page)
{
    if (page >= 64)
        page = 63;
    return page;
}

int32_t Page_Rpm(uint8_t row)
{
    const int32_t rpm = Rpm_From_Index(row);
    // The double range is tested first and wins if both flags are set.
    if (Setup.Double_Rpm_Range)
        return rpm * 2;
    if (Setup.Half_Rpm_Range)
        return Round_To<int32_t>(rpm / 2.0);
    return rpm;
}

bool Is_Map_Page(int chip_code, int page)
{
    switch (chip_code) {
    case Chip_Fuel:
    case Chip_Single_A:
    case Chip_Single_B: return page >= 0 && page <= 53;
    case Chip_Trig: return page == 61 || page == 63;
    case Chip_Aux: return (page >= 0 && page <= 27) || (page >= 32 && page <= 61) || page == 63;
    default: return false;
    }
}

bool Is_Map_Cell(int chip_code, int page, int cell)
{
    if (cell < 0 || cell > 63 || !Is_Map_Page(chip_code, page))
        return false;
    // On fuel page 53, cell 31 passes but cell 32 fails, because it belongs to page 54.
    return cell < 32 || Is_Map_Page(chip_code, page + 1);
}
