#include "map_screens/tuner_pages.h"

#include "ecu/conversions.h"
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
    if (Setup.Double_Rpm_Range)
        return rpm * 2;
    if (Setup.Half_Rpm_Range)
        return Round_To<int32_t>(rpm / 2.0);
    return rpm;
}
