#pragma once
// What every window of the program (but the key-assignment window) offers the
// link table and the broadcasts.
#include <QString>

class Link_Window {
public:
    virtual ~Link_Window() = default;

    virtual QString Caption() const = 0;

    // Runs the window's own Process_Link_Data.
    virtual void Activate_Link_Processing() { Process_Link_Data(); }
    // Releases the newest link.
    virtual void DeActivate_Link();
    // Reads the newest link and acts on the source and command it knows.
    virtual void Process_Link_Data() = 0;

    // The frame entry of the editing and viewing screens.
    virtual bool Has_Data_Ready() const { return false; }
    virtual void Data_Ready(bool Refresh_Only = false) { (void)Refresh_Only; }

    // True while the window is paused. Windows without the flag count as not paused.
    bool Stopped = false;
};
