#pragma once
// What the file-dialog tests share: the recent list in the store, and a
// stand-in transfer window that notes each hand-over.
#include <functional>
#include <vector>
#include <QString>
#include <QStringList>

#include "core/link_table.h"
#include "core/link_window.h"
#include "ecu/ecu_frame.h"
#include "platform/settings_store.h"
#include "transfer/transfer_access.h"

namespace Dialog_Test_Support {

inline QString Key(int i) { return QStringLiteral("L") + QString::number(i); }

// Removes every recent entry the tests may have left (other settings stay).
inline void Clear_Recent()
{
    for (int i = 0; i < 64; ++i)
        Delete_Setting(QStringLiteral("Ostrevane"), QStringLiteral("Recent"), Key(i));
}

inline void Store_Recent(const QStringList& paths)
{
    std::vector<Setting_Entry> entries;
    for (int i = 0; i < paths.size(); ++i)
        entries.push_back({QStringLiteral("Recent"), Key(i), paths[i]});
    Save_Settings(QStringLiteral("Ostrevane"), entries);
}

inline QString Stored(int i) { return Get_Setting(QStringLiteral("Ostrevane"), QStringLiteral("Recent"), Key(i)); }

// Every stored key up to L63, gaps left out.
inline QStringList Stored_Recent()
{
    QStringList values;
    for (int i = 0; i < 64; ++i)
        if (!Stored(i).isEmpty())
            values << Key(i) + QLatin1Char('=') + Stored(i);
    return values;
}

// A transfer window that takes its link like the real ones and runs `Work`.
class Fake_Transfer : public Link_Window {
public:
    struct Call {
        QString Source;
        QString Command;
        QString File;
        int Chip_Code;
    };
    QString Caption() const override { return QStringLiteral("Fake Transfer"); }
    void Process_Link_Data() override
    {
        const int slot = Get_Current_Link();
        const Link_Entry link = Link_Table[static_cast<size_t>(slot)];
        Calls.push_back({link.Link_Source, link.Link_Command, link.Link_File, Live_Frame.Chip_Code});
        Clear_Link(slot);
        succeeded_ = Work ? Work(link.Link_File) : true;
    }
    void Install(Transfer_Kind kind)
    {
        Transfer_Access(kind) = {[this]() -> Link_Window* { return this; }, [this] { return succeeded_; }};
    }
    QStringList Files() const
    {
        QStringList files;
        for (const Call& call : Calls)
            files << call.File;
        return files;
    }

    std::function<bool(const QString&)> Work;
    std::vector<Call> Calls;

private:
    bool succeeded_ = false;
};

} // namespace Dialog_Test_Support
