#include "core/shutdown.h"

#include <QCoreApplication>
#include <QTimer>

#include "core/link_table.h"
#include "platform/dialogs.h"

namespace {
bool requested = false;
bool prompt_end = false;
std::function<void()> shutdown_handler;
} // namespace

void Request_Orderly_Shutdown()
{
    if (requested)
        return;
    requested = true;
    QTimer::singleShot(0, [] {
        // Links left taken by an overflow would keep the close steps from
        // reaching the windows; the program is ending, so they are dropped.
        if (Links_Used >= Link_Slots_Usable)
            Reset_Link_State();
        if (shutdown_handler)
            shutdown_handler();
        // Every event loop is told to end, the nested ones of boxes too: code
        // they return to may open another box, which no loop would serve.
        Set_Dialogs_Ended(true);
        // Outside the event loop (nothing to end) this does nothing.
        QCoreApplication::quit();
    });
}

bool Shutdown_Requested() { return requested; }

void Request_Prompt_End() { prompt_end = true; }

bool End_Requested() { return requested || prompt_end; }

void Set_Shutdown_Handler(std::function<void()> handler) { shutdown_handler = std::move(handler); }

void Reset_Shutdown_State()
{
    requested = false;
    prompt_end = false;
    shutdown_handler = nullptr;
    Set_Dialogs_Ended(false);
}
