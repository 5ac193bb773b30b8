#pragma once
// Broadcasts over the loaded windows. Each walks a snapshot of the loaded
// list taken at its start and passes over windows that unloaded meanwhile,
// lack the called entry, or fail in it.
#include <cstdint>
#include <QString>

// Index of the window Pause_Other_Forms paused last; "Run" goes to it.
extern int16_t Paused_Form_Index;

// The data-ready entry of every loaded window but the main window.
void Broadcast_Data_Ready();
// "Pause" to every loaded window whose caption differs and that is not paused.
void Pause_Other_Forms(const QString& caption);
// "Run" to the window paused last.
void Resume_Paused_Form();
// "Close" to every loaded window, the last loaded first.
void Close_All_Forms();
// "CFReset" to every loaded window, the last loaded first.
void Send_Config_Reset();
// "LReset" to the window loaded just before each window with this caption.
void Send_Load_Reset(const QString& caption);

void Reset_Broadcast_State();
