/*
 * Keeps a table with one replaceable pair of functions per transfer kind, filled with the
 * program's own windows on first use. Callers get a reference into it, so an assignment through it
 * holds until the reset.
 */
#include "transfer/transfer_access.h"

#include <array>

#include "core/link_window.h"
#include "transfer/frm_log_data.h"
#include "transfer/frm_pro_load.h"
#include "transfer/frm_pro_save.h"

namespace {

Transfer_Window_Access Window_Access(Transfer_Window& (*window)())
{
    // Both functions ask for the instance when called, so building the table touches no window.
    return {[window]() -> Link_Window* { return &window(); },
            [window] { return window().Last_Outcome() == Transfer_Window::Outcome::Completed; }};
}

Transfer_Window_Access Program_Access(Transfer_Kind kind)
{
    switch (kind) {
    case Transfer_Kind::Chip_Read: return Window_Access([]() -> Transfer_Window& { return frm_Pro_Save::Instance(); });
    case Transfer_Kind::Chip_Write: return Window_Access([]() -> Transfer_Window& { return frm_Pro_Load::Instance(); });
    case Transfer_Kind::Log_Upload: return Window_Access([]() -> Transfer_Window& { return frm_Log_Data::Instance(); });
    }
    // Empty functions: Hand_Over tests for them and returns No_Window.
    return {};
}

std::array<Transfer_Window_Access, 3>& Accesses()
{
    // The order must follow the enum, whose value is the index: Log_Upload is 2, the third entry.
    static std::array<Transfer_Window_Access, 3> accesses{Program_Access(Transfer_Kind::Chip_Read),
                                                          Program_Access(Transfer_Kind::Chip_Write),
                                                          Program_Access(Transfer_Kind::Log_Upload)};
    return accesses;
}

} // namespace

Transfer_Window_Access& Transfer_Access(Transfer_Kind kind) { return Accesses()[static_cast<size_t>(kind)]; }

void Reset_Transfer_Access()
{
    // Assigns in place, so references already handed out stay valid.
    for (Transfer_Kind kind : {Transfer_Kind::Chip_Read, Transfer_Kind::Chip_Write, Transfer_Kind::Log_Upload})
        Transfer_Access(kind) = Program_Access(kind);
}
