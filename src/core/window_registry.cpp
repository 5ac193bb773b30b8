/*
 * Keeps a plain list of pointers to the loaded windows; it owns none of them. Lookups go through
 * Index_Of, a linear search by address.
 */
#include "core/window_registry.h"

#include <algorithm>

#include "core/link_table.h"
#include "core/link_window.h"

void Link_Window::DeActivate_Link() { Clear_Link(Get_Current_Link()); }

namespace Window_Registry {

namespace {
std::vector<Link_Window*> loaded;
}

void Load(Link_Window* window)
{
    // Null and repeated loads are ignored, so each window stands in the list once and one Unload
    // removes it.
    if (window && !Is_Loaded(window))
        loaded.push_back(window);
}

void Unload(Link_Window* window)
{
    const auto found = std::find(loaded.begin(), loaded.end(), window);
    // Later windows move down one index, so a loop by index that unloads must allow for the shift.
    if (found != loaded.end())
        loaded.erase(found);
}

bool Is_Loaded(const Link_Window* window) { return Index_Of(window) >= 0; }

int Count() { return static_cast<int>(loaded.size()); }

Link_Window* At(int index)
{
    return index >= 0 && index < Count() ? loaded[static_cast<size_t>(index)] : nullptr;
}

int Index_Of(const Link_Window* window)
{
    const auto found = std::find(loaded.begin(), loaded.end(), window);
    return found == loaded.end() ? -1 : static_cast<int>(found - loaded.begin());
}

// This is the live list, not a copy: a Load or Unload during iteration can invalidate the
// iterators.
const std::vector<Link_Window*>& Loaded() { return loaded; }

void Reset() { loaded.clear(); }

} // namespace Window_Registry
