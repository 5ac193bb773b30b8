#pragma once
// Opening a file with the desktop's default application for its type. Tests
// install a handler of their own so nothing is ever launched.
#include <functional>
#include <QString>

// True when the desktop accepted the file.
bool Open_With_Default_Handler(const QString& path);

using Open_Handler = std::function<bool(const QString& path)>;
// An empty function restores the desktop's own handler.
void Set_Open_Handler(Open_Handler handler);
