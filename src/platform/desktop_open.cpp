/*
 * Hands a file path to the installed handler, else to the desktop.
 */
#include "platform/desktop_open.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
Open_Handler open_handler;
}

bool Open_With_Default_Handler(const QString& path)
{
    if (open_handler)
        return open_handler(path);
    // fromLocalFile keeps a '#' or '?' part of the name.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void Set_Open_Handler(Open_Handler handler) { open_handler = std::move(handler); }
