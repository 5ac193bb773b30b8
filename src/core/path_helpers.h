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

// The data folder's folders for the files the user keeps, each ending "/":
// map files of the three-chip ECU (.kvt, .kvf, .kva), of the single-chip ECU
// (.map), and uploaded ECU logs (.kvl). The file dialogs open in them.
QString Kvt_Folder();
QString Map_Folder();
QString Kvl_Folder();

// `text` made a whole file name: `folder` put in front of a bare name,
// `extension` added when it does not end in it (in any letter case).
QString Completed_File_Name(const QString& text, const QString& extension, const QString& folder);
// The same for a file to be read: a bare name whose file is not in `folder`
// but in the data folder itself, where bare names were saved before the
// folders above were used, is that file.
QString Completed_Name_To_Read(const QString& text, const QString& extension, const QString& folder);

// True when a file (not a folder) of exactly this name exists; no wildcards.
bool File_Exists(const QString& path);

// Creates the missing folders of `path`; the part after the last "/" is a
// file name and is not created. False for an empty path or when a folder
// cannot be made (the folders made before stay).
bool Make_Path(const QString& path);
