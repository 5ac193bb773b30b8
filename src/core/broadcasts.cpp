/*
 * Sends commands to windows through the link table: a slot is filled, the window's
 * Activate_Link_Processing is called, and the slot is cleared. The walks run over a copy of the
 * loaded list, since a called window may change the list itself. Exceptions from a window are
 * swallowed, so the slot is still released and the walk goes on. Pause_Other_Forms leaves its last
 * index in Paused_Form_Index for Resume_Paused_Form.
 */
#include "core/broadcasts.h"

#include <vector>

#include "core/link_table.h"
#include "core/link_window.h"
#include "core/window_registry.h"

int16_t Paused_Form_Index = 0;

namespace {

const QString Auto_Source = QStringLiteral("Auto");

// One broadcast link: taken, handed to the window, released whatever happened.
void Send_Auto_Link(Link_Window* window, const QString& command)
{
    const int slot = Set_Link(Auto_Source, command);
    try {
        window->Activate_Link_Processing();
    } catch (...) {
        // a window that fails while acting is passed over
    }
    Clear_Link(slot);
}

void Send_To_All_Descending(const QString& command)
{
    const std::vector<Link_Window*> snapshot = Window_Registry::Loaded();
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        // An earlier command may have unloaded this window, so the registry is asked before the
        // pointer is used.
        if (Window_Registry::Is_Loaded(*it))
            Send_Auto_Link(*it, command);
    }
}

} // namespace

void Broadcast_Data_Ready()
{
    const std::vector<Link_Window*> snapshot = Window_Registry::Loaded();
    // Starts at 1 to leave out the main window; an empty list or a single entry gives no pass.
    for (size_t i = 1; i < snapshot.size(); ++i) {
        Link_Window* window = snapshot[i];
        if (!window->Has_Data_Ready() || !Window_Registry::Is_Loaded(window))
            continue;
        try {
            window->Data_Ready(false);
        } catch (...) {
        }
    }
}

void Pause_Other_Forms(const QString& caption)
{
    const std::vector<Link_Window*> snapshot = Window_Registry::Loaded();
    for (Link_Window* window : snapshot) {
        const int index = Window_Registry::Index_Of(window);
        // The index is tested first, so the caption of a window no longer loaded is not read.
        if (index < 0 || window->Caption() == caption || window->Stopped)
            continue;
        // Overwritten on each pass: if the windows at 2 and 4 are paused in turn, 4 remains and
        // only that one gets the later "Run".
        Paused_Form_Index = static_cast<int16_t>(index);
        Send_Auto_Link(window, QStringLiteral("Pause"));
    }
}

void Resume_Paused_Form()
{
    const int slot = Set_Link(Auto_Source, QStringLiteral("Run"));
    if (Link_Window* window = Window_Registry::At(Paused_Form_Index)) {
        try {
            window->Activate_Link_Processing();
        } catch (...) {
        }
    }
    Clear_Link(slot);
}

void Close_All_Forms() { Send_To_All_Descending(QStringLiteral("Close")); }

void Send_Config_Reset() { Send_To_All_Descending(QStringLiteral("CFReset")); }

void Send_Load_Reset(const QString& caption)
{
    const std::vector<Link_Window*> snapshot = Window_Registry::Loaded();
    for (Link_Window* window : snapshot) {
        // Looked up anew for each window, because an earlier command may have shifted the
        // positions. A match at index 3 sends the command to the window at 2.
        const int index = Window_Registry::Index_Of(window);
        if (index < 0 || window->Caption() != caption)
            continue;
        const int slot = Set_Link(Auto_Source, QStringLiteral("LReset"));
        if (Link_Window* before = Window_Registry::At(index - 1)) {
            try {
                before->Activate_Link_Processing();
            } catch (...) {
            }
        }
        Clear_Link(slot);
    }
}

void Reset_Broadcast_State() { Paused_Form_Index = 0; }
