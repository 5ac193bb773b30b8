#pragma once
// The main window's four operations on the connection progress window: each
// fills a "Main" link and hands it to the window at once.
#include <QString>

void Prog_Connect_Start(float maximum, const QString& text, const QString& caption);
void Prog_Connect_Text(const QString& text, const QString& caption);
void Prog_Connect_Update(float value);
// Closes the window with a last text, then waits 500 ms so it can be read.
void Prog_Connect_Hide(const QString& text, const QString& caption);
