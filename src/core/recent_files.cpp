/*
 * Turns the recent-files list into numbered settings and back. A caller reads the list, puts a
 * path at its head with Add and stores it with Write; nothing is held here between calls, so a
 * changed list reaches the store only through Write.
 */
#include "core/recent_files.h"

#include <algorithm>
#include <vector>

namespace {

const QString Application = QStringLiteral("Ostrevane");
const QString Section = QStringLiteral("Recent");

QString Key_Of(int index) { return QStringLiteral("L") + QString::number(index); }

// Keys beyond a gap are not part of the list but may be left from an older
// list or a hand edit; this far up they are looked for and removed.
constexpr int Stale_Key_Search = 200;

// Doubled paths count here too, unlike in Read.
int Stored_Count()
{
    int count = 0;
    while (!Get_Setting(Application, Section, Key_Of(count)).isEmpty())
        ++count;
    return count;
}

} // namespace

namespace Recent_Files {

QStringList Read()
{
    QStringList list;
    for (int i = 0;; ++i) {
        const QString path = Get_Setting(Application, Section, Key_Of(i));
        if (path.isEmpty())
            break;
        if (!list.contains(path))
            list.append(path);
    }
    return list;
}

void Add(QStringList& list, const QString& path)
{
    if (path.isEmpty())
        return;
    list.removeAll(path);
    list.prepend(path);
}

Setting_Save Write(const QStringList& list, int limit)
{
    // Counted before saving, while the old entries still stand. With a limit of 10, 20 stored
    // entries give 20, and 50 give 30.
    const int keep = std::max(limit, std::min(Stored_Count(), Store_Limit));
    std::vector<Setting_Entry> entries;
    QStringList written;
    for (const QString& path : list) {
        if (static_cast<int>(entries.size()) >= keep)
            break;
        if (path.isEmpty() || written.contains(path))
            continue;
        written.append(path);
        entries.push_back({Section, Key_Of(static_cast<int>(entries.size())), path});
    }
    // A failed save returns before the clean-up below, so no old key is deleted for a list that
    // was not stored.
    Setting_Save result = Save_Settings(Application, entries);
    if (!result)
        return result;
    for (int i = static_cast<int>(entries.size()); i < Stale_Key_Search; ++i)
        if (!Get_Setting(Application, Section, Key_Of(i)).isEmpty())
            Delete_Setting(Application, Section, Key_Of(i));
    return result;
}

} // namespace Recent_Files
