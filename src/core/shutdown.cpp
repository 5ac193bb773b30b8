#include "core/shutdown.h"

#include <QCoreApplication>
#include <QTimer>

namespace {
bool requested = false;
std::function<void()> shutdown_handler;
} // namespace

void Request_Orderly_Shutdown()
{
    if (requested)
        return;
    requested = true;
    QTimer::singleShot(0, [] {
        if (shutdown_handler)
            shutdown_handler();
        else if (QCoreApplication::instance())
            QCoreApplication::quit();
    });
}

bool Shutdown_Requested() { return requested; }

void Set_Shutdown_Handler(std::function<void()> handler) { shutdown_handler = std::move(handler); }

void Reset_Shutdown_State()
{
    requested = false;
    shutdown_handler = nullptr;
}
