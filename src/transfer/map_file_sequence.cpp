/*
 * Words the part of a stop message that names the chips still to come, taken from Map_Chips in
 * table order.
 */
#include "transfer/map_file_sequence.h"

#include <QStringList>

#include "transfer/map_file_names.h"

QString Chips_Left_Out(int index, const QString& verb)
{
    QStringList names;
    // The chip at the index itself is not named: 1 gives aux alone, and 2 starts at 3 and gives
    // nothing.
    for (int i = index + 1; i < static_cast<int>(Map_Chips.size()); ++i)
        names << QString::fromLatin1(Map_Chips[static_cast<size_t>(i)].Name);
    if (names.isEmpty())
        return QString();
    if (names.size() == 1)
        return QStringLiteral("the %1 chip was not %2").arg(names.front(), verb);
    return QStringLiteral("the %1 chips were not %2").arg(names.join(QStringLiteral(" and ")), verb);
}
