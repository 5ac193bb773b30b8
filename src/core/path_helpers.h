#pragma once
// Small path routines the dialogs use. Paths use "/" and keep their case.
#include <QString>

// The program's own data folder, ending with "/".
QString App_Path();

// The part of `path` up to and including its last "/" (or, without one, its
// last "\"); empty when it has neither.
QString Get_File_Dir(const QString& path);

// `text` with an ending that is `extension` (".kvl") in another letter case
// brought to its form.
QString Formed_Ending(const QString& text, const QString& extension);

// `text` made a whole file name: the program's folder put in front of a bare
// name, `extension` added when it does not end in it (in any letter case).
QString Completed_File_Name(const QString& text, const QString& extension);

// True when a file (not a folder) of exactly this name exists; no wildcards.
bool File_Exists(const QString& path);

// Creates the missing folders of `path`; the part after the last "/" is a
// file name and is not created. False for an empty path or when a folder
// cannot be made (the folders made before stay).
bool Make_Path(const QString& path);
