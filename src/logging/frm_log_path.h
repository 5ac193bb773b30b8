#pragma once
// The default logging path dialog: the file dialogs' frame with a one-line
// path box and no recent list. Its opener waits until it has closed.
#include <QString>

#include "core/file_dialog_frame.h"

// The value stored for a path the user gave: ".osl" appended unless the path
// already ends in it, whatever its case.
QString Log_Path_Value(const QString& path);

class frm_Log_Path : public File_Dialog_Frame {
    Q_OBJECT
public:
    static frm_Log_Path& Instance();

    // "Main"/"Start" returns only once the dialog has closed; "Auto"/"Pause"
    // closes it; every other link is ignored.
    void Process_Link_Data() override;

    QLineEdit* txt_Path = nullptr;
    QPushButton* com_Save = nullptr;

    // The box shows the stored path, or nothing.
    void Show_Default_Log_Path();
    // Stores the path; false (and told to the user) when it could not be saved.
    bool Save_Default_Log_Path(const QString& path);

protected:
    void On_Load() override;
    void On_Unload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    Browse_Values Browse_Settings() const override;
    // Set as path: makes the folders, stores the path and closes.
    void Run_Action() override;

private:
    frm_Log_Path();
    // Holds the opener until the dialog has closed, then releases its link.
    void Wait_Until_Closed();

    bool Dialog_Closed = true;
};
