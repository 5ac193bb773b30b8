#pragma once
// The loaded windows in load order (the main window first). Windows are
// long-lived objects: unloading removes a window from this list but never
// deletes it, so its own code still on the stack stays valid.
#include <vector>

class Link_Window;

namespace Window_Registry {

// Appends the window when it is not loaded yet.
void Load(Link_Window* window);
// Removes the window from the loaded list; it stays alive.
void Unload(Link_Window* window);
bool Is_Loaded(const Link_Window* window);

int Count();
// The window at `index`, or nullptr when the index names none.
Link_Window* At(int index);
// The window's index, or -1 when it is not loaded.
int Index_Of(const Link_Window* window);
const std::vector<Link_Window*>& Loaded();

void Reset();

} // namespace Window_Registry
