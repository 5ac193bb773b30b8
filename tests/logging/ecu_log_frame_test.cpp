// The frames of the uploaded ECU log: where each channel lies, which frames
// are headers, and the value every channel byte decodes to.
#include <gtest/gtest.h>

#include "logging/ecu_log_frame.h"

namespace {

// Checks the decoding of a log on small hand-made buffers, from whole frames down to single bytes.
// Ecu_Log_Frame_At cuts 16 channels out of the log at an element position, and Ecu_Log_Header_Of
// then takes that frame and yields settings if it is a header. The text functions work on bare
// bytes, while Ecu_Log_Chart_Value goes to the log directly and takes the element of the channel
// byte, not the start of its frame. Channels or results that do not exist come back as empty
// optionals.
Ecu_Log_Bytes Counting_Log()
{
    Ecu_Log_Bytes log{};
    // The pattern repeats after 251 elements, which is no multiple of 16, so a channel read from a
    // neighbouring frame gives a different byte.
    for (size_t i = 1; i < log.size(); ++i)
        log[i] = static_cast<uint8_t>(i % 251);
    return log;
}

TEST(Ecu_Log_Frame, ChannelCOfTheFrameAtPIsElementPPlusCAndNothingOutsideIsRead)
{
    const Ecu_Log_Bytes log = Counting_Log();
    // 53,248 / 16 = 3,328 full frames, plus one for the element at 53,248, because element 0
    // shifts the log by one.
    EXPECT_EQ(Ecu_Log_Frame_Count, 3329);

    const Ecu_Log_Frame first = Ecu_Log_Frame_At(log, 0);
    EXPECT_EQ(first.Channel[0], 0); // the element the upload never writes
    EXPECT_EQ(first.Channel[15], 15);

    const Ecu_Log_Frame middle = Ecu_Log_Frame_At(log, 1600);
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(middle.Channel[static_cast<size_t>(c)], (1600 + c) % 251) << c;

    // Only channel 0 of the last frame lies inside the log.
    const Ecu_Log_Frame last = Ecu_Log_Frame_At(log, 53248);
    EXPECT_EQ(last.Channel[0], 53248 % 251);
    for (int c = 1; c < 16; ++c)
        EXPECT_FALSE(last.Channel[static_cast<size_t>(c)].has_value()) << c;

    // One position past the log, one just before it, and the two extremes, where adding a channel
    // number to INT64_MAX would overflow.
    for (const int64_t p : {int64_t{60000}, int64_t{-16}, INT64_MAX, INT64_MIN}) {
        const Ecu_Log_Frame outside = Ecu_Log_Frame_At(log, p);
        for (int c = 0; c < 16; ++c)
            EXPECT_FALSE(outside.Channel[static_cast<size_t>(c)].has_value()) << p << " " << c;
    }
}

TEST(Ecu_Log_Frame, AFrameWhoseChannel1Is255IsAHeaderCarryingTheLogsSettings)
{
    Ecu_Log_Bytes log{};
    const uint8_t header[] = {9, 255, 4, 1, 2, 50, 3, 5, 7};
    // The bytes become channels 0 to 8 of the frame at 32: the 9 is no setting, 255 marks the
    // header, and the settings start at channel 2.
    std::copy(std::begin(header), std::end(header), log.begin() + 32);
    const auto settings = Ecu_Log_Header_Of(Ecu_Log_Frame_At(log, 32));
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->Cylinders, 4);
    EXPECT_EQ(settings->Lambda, 1);
    EXPECT_EQ(settings->Map_Type, 2);
    EXPECT_EQ(settings->Log_Hz, 50);
    EXPECT_EQ(settings->Mode, 3);
    EXPECT_EQ(settings->Gears, 5);
    EXPECT_EQ(settings->Log_Index, 7);
    EXPECT_FALSE(Ecu_Log_Header_Of(Ecu_Log_Frame_At(log, 16)).has_value());

    // Channel 1 of the last frame lies outside: never a header, whatever lies there.
    log.fill(255);
    // Channel 1 would be element 53,249, one past the end, so the 255 in channel 0 must not be
    // mistaken for the mark.
    EXPECT_FALSE(Ecu_Log_Frame_At(log, 53248).Is_Header());

    const char* at_load[] = {"CYL", "LAMBDA", "MAP TYPE", "LOG Hz", "MODE", "GEARS", "LOG I"};
    const char* from_header[] = {"CYL 4", "LAMBDA 4", "MAP 4", "LOG Hz 4", "MODE 4", "GEARS 4", "INDEX 4"};
    for (int c = 2; c <= 8; ++c) {
        EXPECT_EQ(Header_Caption_At_Load(c), QString::fromLatin1(at_load[c - 2]));
        EXPECT_EQ(Header_Caption(c, 4), QString::fromLatin1(from_header[c - 2]));
    }
}

TEST(Ecu_Log_Frame, ChannelTextsDecodeTheBytesAsTheViewerShowsThem)
{
    struct Case {
        QString text;
        const char* expected;
    };
    // The lambda quotient is rounded before it is subtracted: 1.25 becomes 1.2, and 20 - 1.2 gives
    // 18.8. The cam angle is the first byte times 180 over the second, so 1 and 3 give 60; its
    // cases can be dereferenced because their second byte is not 0.
    const Case cases[] = {
        {Angle_Text(0), "0°"},
        {Angle_Text(255), "180°"},
        {Angle_Text(128), "90°"}, // 90.35
        {Temperature_Text(0), "103°c"},
        {Temperature_Text(240), "0°c"},
        {Temperature_Text(255), "-6°c"},
        {Tps_Text(0), "0 %"},
        {Tps_Text(255), "100 %"},
        {Voltage_Text(0), "0"},
        {Voltage_Text(255), "16.61"},
        {Voltage_Text(200), "13.03"},
        // The quotients 1.25, 3.75, 6.25, 8.75 round their halves to even.
        {Lambda_Text(32), "18.8 AFR"},
        {Lambda_Text(96), "16.2 AFR"},
        {Lambda_Text(160), "13.8 AFR"},
        {Lambda_Text(224), "11.2 AFR"},
        {Lambda_Text(0), "20 AFR"},
        {Lambda_Text(255), "10 AFR"},
        {Map_Pressure_Text(0), "-1 kPa"},
        {Map_Pressure_Text(255), "1.7 kPa"},
        {Map_Pressure_Text(94), "0 kPa"}, // -0.0045 shows no minus sign
        {Input_Bit_Text(0b0101, 0), "1"},
        {Input_Bit_Text(0b0101, 1), "0"},
        {Input_Bit_Text(0b0101, 2), "1"},
        {Input_Bit_Text(0b1000, 3), "1"},
        {*Cam_Angle_Text(90, 180), "90 °"},
        {*Cam_Angle_Text(255, 255), "180 °"},
        {*Cam_Angle_Text(1, 3), "60 °"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, QString::fromUtf8(c.expected));
    // The second byte is the divisor, so 0 there leaves no angle, whatever the first byte is.
    EXPECT_FALSE(Cam_Angle_Text(0, 0).has_value());
    EXPECT_FALSE(Cam_Angle_Text(200, 0).has_value());
}

TEST(Ecu_Log_Frame, EngineSpeedCountsTheHighByteAs255AndNeedsACylinderCount)
{
    // The period is high x 255 + low + 1, so bytes 0, 0 give 1 and 4,084,000 / (1 x 8) = 510,500.
    // The added 1 keeps the divisor above zero.
    EXPECT_EQ(Ecu_Log_Engine_Speed(0, 0, 8), 510500.0);
    EXPECT_EQ(Ecu_Log_Engine_Speed(255, 255, 255), 0.0);
    EXPECT_EQ(Ecu_Log_Engine_Speed(1, 0, 4), 3988.0); // 4,084,000 / (256 x 4) = 3988.28
    // The period is 255 x 255 + 255 + 1 = 65,281, and 4,084,000 / (65,281 x 4) = 15.64 rounds to
    // 16.
    EXPECT_EQ(Ecu_Log_Engine_Speed(255, 255, 4), 16.0); // no cut below 20 here
    EXPECT_FALSE(Ecu_Log_Engine_Speed(3, 4, 0).has_value());
}

TEST(Ecu_Log_Frame, ChartValuesScaleEachChannelAndAPointWithoutAValueIsNull)
{
    Ecu_Log_Bytes log{};
    auto at = [&log](int64_t element, uint8_t b) { log[static_cast<size_t>(element)] = b; };
    at(100, 180);
    at(101, 90);
    at(102, 255);
    EXPECT_EQ(Ecu_Log_Chart_Value(log, Gear_Dwn_Channel, 100, 8), 255);
    EXPECT_EQ(Ecu_Log_Chart_Value(log, Gear_Up_Channel, 101, 8), 128); // 127.5 to even
    // 255 x 255 / 180 = 361.25: values above 180 are not cut off at the top of the chart.
    EXPECT_EQ(Ecu_Log_Chart_Value(log, Gear_Up_Channel, 102, 8), 361);
    // Temperatures are turned over, 255 - 180 = 75, so a byte of 0 gives 255 on the next line.
    EXPECT_EQ(Ecu_Log_Chart_Value(log, Water_Temp_Channel, 100, 8), 75);
    EXPECT_EQ(Ecu_Log_Chart_Value(log, Analog2_Temp_Channel, 0, 8), 255);
    EXPECT_EQ(Ecu_Log_Chart_Value(log, Lambda_Channel, 102, 8), 255);

    at(200, 255); // hi
    at(201, 255); // lo
    // The high byte is taken from the element just before the low one, here 200.
    EXPECT_EQ(Ecu_Log_Chart_Value(log, Period_Lo_Channel, 201, 4), 0);
    // Elements 300 and 301 are both 0, so the period is 1 and the chart value is 51,000 / 1.
    EXPECT_EQ(Ecu_Log_Chart_Value(log, Period_Lo_Channel, 301, 1), 51000);
    EXPECT_FALSE(Ecu_Log_Chart_Value(log, Period_Lo_Channel, 301, 0).has_value());
    EXPECT_FALSE(Ecu_Log_Chart_Value(log, Period_Lo_Channel, 0, 8).has_value()); // no high byte before it
    EXPECT_FALSE(Ecu_Log_Chart_Value(log, Load_Site_Channel, 53249, 8).has_value());
    EXPECT_FALSE(Ecu_Log_Chart_Value(log, Load_Site_Channel, -1, 8).has_value());
}

} // namespace
