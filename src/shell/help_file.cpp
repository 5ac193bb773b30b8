#include "shell/help_file.h"

#include "core/path_helpers.h"
#include "platform/desktop_open.h"
#include "platform/dialogs.h"
#include "platform/settings_store.h"

namespace {

const QString Settings_Application = QStringLiteral("Ostrevane");
const QString Settings_Section = QStringLiteral("Help");
const QString Settings_Key = QStringLiteral("Default_Path");

} // namespace

QString Get_Help_Path() { return Get_Setting(Settings_Application, Settings_Section, Settings_Key); }

void Show_Help_File()
{
    QString path = App_Path() + QStringLiteral("Ostrevane.hlp");
    if (!File_Exists(path)) {
        path = Get_Help_Path();
        if (path.isEmpty()) {
            File_Dialog_Request request;
            request.Save = false;
            request.Title = QStringLiteral("Locate Ostrevane Help File.");
            request.Filter = QStringLiteral("Ostrevane Help File (Ostrevane.HLP)|Ostrevane.HLP");
            path = File_Dialog(request);
            if (path.isEmpty())
                return;
            // The file is shown all the same; the user learns it will be asked for again.
            Report_Setting_Not_Saved(Save_Setting(Settings_Application, Settings_Section, Settings_Key, path));
        }
    }
    // A remembered file may have been moved or deleted since.
    if (File_Exists(path))
        Open_With_Default_Handler(path);
}
