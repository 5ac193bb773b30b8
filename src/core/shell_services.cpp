/*
 * Keeps a non-owning pointer to the registered services; registering null puts the shared
 * do-nothing object back in use.
 */
#include "core/shell_services.h"

namespace {
Shell_Services nothing_registered;
Shell_Services* registered = nullptr;
} // namespace

void Set_Shell_Services(Shell_Services* services) { registered = services; }
Shell_Services& Shell() { return registered ? *registered : nothing_registered; }
bool Shell_Registered() { return registered != nullptr; }
