/*
 * Turns a line at chart x into the texts of the viewer's labels. Read_Out collects the frames near
 * x and runs Time_Step and then Show_Log_Frame on each, so when several frames match, the later
 * one overwrites the earlier and the last one stays on show. Texts, cursor times and
 * Cylinder_Count live on between calls, and a channel byte a frame lacks leaves its old text
 * standing. Begin_Move belongs before Read_Out, because it replaces a zero cylinder count that the
 * engine speed would otherwise be worked out with.
 */
#include "logging/ecu_log_readout.h"

#include <algorithm>

#include <QLocale>

#include "logging/ecu_log_frame.h"
#include "platform/numeric.h"

namespace {

// Show_Log_Frame walks these lists in order. Gear_Selected_Channel has to come before channels 2
// to 8, as it decides whether their bytes are also header values, and the high period byte before
// the low one.
constexpr std::array<int, 16> T1_Channels{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr std::array<int, 4> T2_Channels{4, 5, 6, 12};
constexpr std::array<int, 4> T3_Channels{0, 1, 14, 15};

QString Caption_At_Load(int channel)
{
    switch (channel) {
    case 0: return QStringLiteral("Load Site");
    case 1: return QStringLiteral("Gear Selected");
    case 4: return QStringLiteral("Water Temp");
    case 5: return QStringLiteral("Air Temp");
    case 6: return QStringLiteral("Analog1 Temp");
    case 7: return QStringLiteral("Digital Inputs");
    case 8: return QStringLiteral("TPS Position");
    case 9: return QStringLiteral("Voltage ");
    case 10: return QStringLiteral("Lambda");
    case 11: return QStringLiteral("MAP Sensor");
    case 12: return QStringLiteral("Analog2 Temp");
    case 13: return QStringLiteral("RPM HEX");
    case 14: return QStringLiteral("Gear Dwn Hex");
    case 15: return QStringLiteral("Gear Up Hex");
    default: return {};
    }
}

} // namespace

// Position and column advance together: each frame moves the position by Ecu_Log_Frame_Size and
// the column by zoom.
std::vector<int64_t> Frames_Under_Line(double x, Ecu_Log_View view)
{
    std::vector<int64_t> frames;
    // A zoom of 0 would divide by zero below and keep the column from advancing.
    const int zoom = std::max(view.Zoom, 1);
    // Counted from Start, not from the log's beginning, so at zoom 1 with a Start above 0 the
    // limit lies beyond Ecu_Log_Size.
    const int64_t last = Round_To<int64_t>(static_cast<double>(Ecu_Log_Size) / zoom + static_cast<double>(view.Start));
    // At most 3,329 frames at zoom 1, fewer when zoomed in.
    int64_t column = 0;
    for (int64_t p = view.Start; p <= last; p += Ecu_Log_Frame_Size, column += zoom) {
        // Both bounds are strict. At zoom 4 and x = 8 the frame at column 4 matches (3 < 8 < 9)
        // and so does the one at column 8 (7 < 8 < 13), but not column 0, whose upper bound is 5.
        if (x > static_cast<double>(column - 1) && x < static_cast<double>(column + zoom + 1))
            frames.push_back(p);
    }
    return frames;
}

QString Ecu_Log_Time_Text(int64_t position)
{
    return Number_Text(Round_Half_Even(static_cast<double>(position) / 300, 2)) + QStringLiteral(" Seconds");
}

// 300 positions make one second, so dividing by 0.3 gives milliseconds directly.
int32_t Ecu_Log_Time_Ms(int64_t position) { return Round_To<int32_t>(static_cast<double>(position) / 0.3); }

QString Cursor_Difference_Text(const char* pair, int64_t from_ms, int64_t to_ms)
{
    return QString::fromLatin1(pair) + QLatin1Char(' ') + QString::number(to_ms - from_ms) + QStringLiteral(" mS");
}

Ecu_Log_Readout::Ecu_Log_Readout()
{
    for (int c = 0; c < 16; ++c) {
        Header_Caption[static_cast<size_t>(c)] = Header_Caption_At_Load(c);
        Channel_Caption[static_cast<size_t>(c)] = Caption_At_Load(c);
    }
    Time_Text.fill(QStringLiteral("0 mS"));
    Difference_Text.fill(QStringLiteral("0 mS"));
}

void Ecu_Log_Readout::Begin_Move()
{
    // A header frame can write 0 again at any time, which is why this is tested on each move and
    // not just once.
    if (Cylinder_Count == 0)
        Cylinder_Count = 8;
}

// The label counts y upwards from the chart's bottom: x = 12 and y = 55 read "12 - 200".
void Ecu_Log_Readout::Pointer_Step(double x, double y)
{
    const double rx = Round_Half_Even(x);
    Pointer_Text = Number_Text(rx) + QStringLiteral(" - ") + Number_Text(255 - Round_Half_Even(y));
    // Converting a double that does not fit int16_t is undefined, so the range is tested first;
    // NaN fails the test too and leaves Pointer as it was.
    if (rx >= INT16_MIN && rx <= INT16_MAX)
        Pointer = static_cast<int16_t>(rx);
}

void Ecu_Log_Readout::Read_Out(Ecu_Log_Cursor cursor, const Ecu_Log_Bytes& log, double x, Ecu_Log_View view,
                               bool time_only)
{
    // Assigned, not accumulated, in the loop: only the last frame's mark counts, and with no frame
    // under the line it stays false.
    bool cam_mark = false;
    for (const int64_t p : Frames_Under_Line(x, view)) {
        Time_Step(cursor, p, time_only);
        cam_mark = Show_Log_Frame(cursor, log, p);
    }
    // Nothing switches the captions back while the window is open.
    if (cam_mark && cursor != Ecu_Log_Cursor::T2 && !Cam_Captions) {
        Cam_Captions = true;
        Channel_Caption[0] = QStringLiteral("Cam2 SetP");
        Channel_Caption[1] = QStringLiteral("Cam1 SetP");
        Channel_Caption[14] = QStringLiteral("Cam1 Deg");
        Channel_Caption[15] = QStringLiteral("Cam2 Deg");
    }
}

void Ecu_Log_Readout::Time_Step(Ecu_Log_Cursor cursor, int64_t position, bool time_only)
{
    const auto i = static_cast<size_t>(cursor);
    // Written even with time_only, so the label follows the line while the stored times keep their
    // earlier values.
    Time_Text[i] = Ecu_Log_Time_Text(position);
    if (time_only)
        return;
    // Only this cursor's time changes, yet it enters two of the three differences, so all of them
    // are rebuilt from the stored times.
    Time_Ms[i] = Ecu_Log_Time_Ms(position);
    // In 64 bits: two saturated times far apart must not overflow.
    Difference_Text[0] = Cursor_Difference_Text("T1 - T2", Time_Ms[0], Time_Ms[1]);
    Difference_Text[1] = Cursor_Difference_Text("T1 - T3", Time_Ms[0], Time_Ms[2]);
    Difference_Text[2] = Cursor_Difference_Text("T2 - T3", Time_Ms[1], Time_Ms[2]);
}

bool Ecu_Log_Readout::Show_Log_Frame(Ecu_Log_Cursor cursor, const Ecu_Log_Bytes& log, int64_t position)
{
    const Ecu_Log_Frame frame = Ecu_Log_Frame_At(log, position);
    // Taken from the frame up front because the T3 list lacks this channel while its cam angles
    // still need the byte; a missing byte counts as 0.
    const uint8_t b13 = frame.Channel[Rpm_Hex_Channel].value_or(0);
    const int* channels = T1_Channels.data();
    size_t count = T1_Channels.size();
    if (cursor == Ecu_Log_Cursor::T2) {
        channels = T2_Channels.data();
        count = T2_Channels.size();
    } else if (cursor == Ecu_Log_Cursor::T3) {
        channels = T3_Channels.data();
        count = T3_Channels.size();
    }
    bool header = false;
    bool cam_mark = false;
    for (size_t i = 0; i < count; ++i) {
        const int c = channels[i];
        const std::optional<uint8_t> b = frame.Channel[static_cast<size_t>(c)];
        // The flag holds for the channels that follow in this frame; only T1 ever sets it.
        if (c == Gear_Selected_Channel)
            header = cursor == Ecu_Log_Cursor::T1 && frame.Is_Header();
        if (b) {
            if (header && c >= 2 && c <= 8) {
                // The leading :: is needed: inside the class the plain name means the member
                // array, not the function.
                Header_Caption[static_cast<size_t>(c)] = ::Header_Caption(c, *b);
                // The header's count already serves this frame's engine speed.
                if (c == Period_Hi_Channel)
                    Cylinder_Count = *b;
            }
            Show_Channel(c, *b, b13);
            if (c == Period_Lo_Channel) {
                // With no speed to show, Rpm_Text keeps the last one, and that older text is what
                // goes into the label below.
                if (const auto rpm = Ecu_Log_Engine_Speed(*frame.Channel[Period_Hi_Channel], *b, Cylinder_Count))
                    Rpm_Text = Number_Text(*rpm);
                Value_Text[Period_Lo_Channel] = Rpm_Text;
            }
        }
        // Asked only after Show_Channel has rewritten the text Cam_Mark reads. If the byte is
        // missing, the text of an earlier frame decides.
        if (c == Gear_Selected_Channel && cursor != Ecu_Log_Cursor::T2)
            cam_mark = Cam_Mark();
    }
    return cam_mark;
}

void Ecu_Log_Readout::Show_Channel(int channel, uint8_t b, uint8_t b13)
{
    QString& text = Value_Text[static_cast<size_t>(channel)];
    switch (channel) {
    case Load_Site_Channel:
    case Gear_Selected_Channel:
        text = Angle_Text(b);
        break;
    case Period_Hi_Channel:
    case Period_Lo_Channel: // replaced by the engine speed right after
    case Rpm_Hex_Channel:
        text = QString::number(b);
        break;
    case Water_Temp_Channel:
    case Air_Temp_Channel:
    case Analog1_Temp_Channel:
    case Analog2_Temp_Channel:
        text = Temperature_Text(b);
        break;
    case Digital_Inputs_Channel:
        // This channel has no label of its own; its low four bits go to labels 18 to 21.
        for (int bit = 0; bit < 4; ++bit)
            Value_Text[static_cast<size_t>(First_Input_Bit_Label + bit)] = Input_Bit_Text(b, bit);
        break;
    case Tps_Channel:
        text = Tps_Text(b);
        break;
    case Voltage_Channel:
        text = Voltage_Text(b);
        break;
    case Lambda_Channel:
        text = Lambda_Text(b);
        break;
    case Map_Sensor_Channel:
        text = Map_Pressure_Text(b);
        break;
    case Gear_Dwn_Channel:
    case Gear_Up_Channel:
        // No angle leaves the label's previous text in place.
        if (const auto angle = Cam_Angle_Text(b, b13))
            text = *angle;
        break;
    default:
        break;
    }
}

// The channel-1 text read as a number: below 6, or no number at all (an
// angle text ends in the degree sign), switches the bottom captions to cam.
bool Ecu_Log_Readout::Cam_Mark() const
{
    bool number = false;
    // An empty text does not parse either, so it also counts as a cam mark.
    const double value = QLocale().toDouble(Value_Text[Gear_Selected_Channel], &number);
    return !number || value < 6;
}
