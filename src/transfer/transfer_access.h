#pragma once
// How the file dialogs reach the windows that run a transfer: the window
// that takes the hand-over link, and whether its run came to its end. Tests
// put windows of their own in place.
#include <functional>
#include <QString>

class Link_Window;

enum class Transfer_Kind { Chip_Read, Chip_Write, Log_Upload };

struct Transfer_Window_Access {
    // The window; nullptr when there is none.
    std::function<Link_Window*()> Window;
    // True when the transfer that just returned ran to its end.
    std::function<bool()> Succeeded;
};

// The access in use for a kind of transfer.
Transfer_Window_Access& Transfer_Access(Transfer_Kind kind);
// Puts the program's own windows back in place.
void Reset_Transfer_Access();
