#pragma once
class QWidget;

// Keeps a window above the program's other windows, neither moved nor sized.
void Set_Top_Most(QWidget* window);
void Set_Not_Top_Most(QWidget* window);

// Places a window in the middle of the main window's work area.
void Centre_Over_Main_Window(QWidget* window);
