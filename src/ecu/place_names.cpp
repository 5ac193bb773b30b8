/*
 * Turns ECU places and sent step commands into wording for the user. Both move texts embed
 * Place_Name, which embeds Chip_Name, so a changed chip name shows in all of them. Steps_Text
 * stands apart and works from the command bytes alone.
 */
#include "ecu/place_names.h"

#include "ecu/ecu_frame.h"

namespace {

// QString::number writes the minus itself; zero stays bare, as when +1 and -1 cancel out.
QString Signed(int amount) { return (amount > 0 ? QStringLiteral("+") : QString()) + QString::number(amount); }

} // namespace

QString Chip_Name(uint8_t chip_code)
{
    switch (chip_code) {
    case Chip_Trig: return QStringLiteral("trig chip");
    case Chip_Aux: return QStringLiteral("aux chip");
    default: return QStringLiteral("fuel chip");
    }
}

QString Place_Name(const Ecu_Place& place)
{
    return QStringLiteral("the %1, page %2, cell %3").arg(Chip_Name(place.Chip)).arg(place.Page).arg(place.Cursor);
}

QString Moved_By_Itself_Text(const Ecu_Place& place)
{
    return QStringLiteral("The ECU moved by itself: it shows ") + Place_Name(place);
}

QString Moved_By_Itself_Text(const Ecu_Place& went, const Ecu_Place& now)
{
    return QStringLiteral("The ECU moved by itself to %1; it shows %2 now").arg(Place_Name(went), Place_Name(now));
}

QString Steps_Text(std::string_view commands)
{
    int count = 0;
    int sum = 0;
    int amount = 0;
    bool alike = true;
    for (const char command : commands) {
        const int step = Step_Of_Command(std::string_view(&command, 1));
        if (step == 0)
            continue;
        // Comparing with the step before is enough, since one mismatch keeps this false: +8 then
        // +1 leaves count 2, sum 9 and the second wording.
        alike = alike && (count == 0 || step == amount);
        amount = step;
        sum += step;
        ++count;
    }
    if (count == 0)
        return QString();
    const QString steps = count == 1 ? QStringLiteral("1 step") : QStringLiteral("%1 steps").arg(count);
    if (alike)
        return steps + QStringLiteral(" of ") + Signed(amount);
    return steps + QStringLiteral(" adding up to ") + Signed(sum);
}
