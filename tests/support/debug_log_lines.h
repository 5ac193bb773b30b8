#pragma once
#include <QStringList>

// The debug log's lines, without the CR LF ends.
QStringList Debug_Log_Lines();
