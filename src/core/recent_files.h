#pragma once
// The recent-files list that the four file dialogs share, kept in the
// settings store ("Ostrevane" / "Recent" / "L0", "L1", ...; L0 the newest).
#include <QString>
#include <QStringList>

#include "platform/settings_store.h"

namespace Recent_Files {

// Largest number of entries the store keeps (what the save dialogs write).
constexpr int Store_Limit = 30;

// The stored list, newest first: from L0 up to the first missing or empty
// key. A path the store holds twice is listed once, where it stands first.
QStringList Read();

// Puts path at the head; an equal entry (exact, case-sensitive) further down
// goes. An empty path changes nothing.
void Add(QStringList& list, const QString& path);

// Writes the list under L0, L1, ... in one batch and removes the keys above
// the last one written, so no stale or doubled entry stays behind. At most
// `limit` entries are written, but never fewer than the store held before
// (up to Store_Limit): a dialog with a short list never drops what another
// dialog keeps there.
Setting_Save Write(const QStringList& list, int limit);

} // namespace Recent_Files
