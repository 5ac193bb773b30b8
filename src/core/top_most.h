#pragma once
class QWidget;

// Keeps a window above the program's other windows, neither moved nor sized.
void Set_Top_Most(QWidget* window);
void Set_Not_Top_Most(QWidget* window);
