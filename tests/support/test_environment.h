#pragma once
#include <QString>

// Points HOME and the XDG folders at `root`, fixes the locale and time zone,
// selects Qt's offscreen platform, and lets font matching see only the fonts
// the install step provides. Call before the application object exists.
void Prepare_Test_Environment(const QString& root);

// The seams every test starts from: message boxes and file dialogs answered by
// the default script (they never block).
void Install_Test_Seams();
void Remove_Test_Seams();

// The folder Prepare_Test_Environment was given.
QString Test_Root();
