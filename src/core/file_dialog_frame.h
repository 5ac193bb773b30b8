#pragma once
// The frame the file dialogs share: the recent-files box over the list
// kept in the settings store, Browse with the file box, Cancel, the keys, and
// the pausing of the other windows while the dialog is open. Each dialog
// gives its texts and its action.
#include <QString>
#include <QStringList>

#include "core/program_window.h"
#include "platform/dialogs.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QFrame;

struct File_Dialog_Values {
    QString Caption;
    QString Action_Name;       // object name of the action button
    QString Action_Caption;
    uint32_t Action_Colour = 0; // &HBBGGRR
    bool Action_Bold = false;
    int Recent_Limit = 10;
    QString Empty_List_Text;
    bool Save_Box = false;
    bool Title_Label = true;
    QString Heading;
    int Heading_Points = 0; // 0: the usual size
    uint32_t Heading_Colour = 0xFFFFFF;
    QString Band_Text;
    uint32_t Band_Colour = 0;
    QString Help_Above_List;
    QString Help_Beside_Browse;
    bool Recent_List = true;          // false: the path box alone, no list kept
    // The extensions of the names this dialog makes (".kvl"); the recent list
    // shows the names that end in one of them or have none, so its default is
    // a name the dialog can use. Empty: every name.
    QStringList Name_Extensions;
    bool Close_Button = false;        // a close button in the title bar
    bool Action_Without_Path = false; // Enter runs the action on an empty box too
};

struct Browse_Values {
    QString Folder; // under the program's folder, ending "/"; empty: none set or made
    QString Filter;
    QString Title;
};

class File_Dialog_Frame : public Program_Window {
    Q_OBJECT
public:
    void Process_Link_Data() override;

    // The simple combo box: its text is the path the action uses, its list
    // the recent files, the newest first.
    QLineEdit* cmb_Recent = nullptr;
    QListWidget* lst_Recent = nullptr; // null without a recent list
    QPushButton* com_Browse = nullptr;
    QPushButton* com_Action = nullptr; // com_Save or com_Load
    QPushButton* com_Cancel = nullptr;
    QFrame* pic_No_Recent = nullptr; // null without a recent list
    QLabel* lbl_No_Recent = nullptr;
    QLabel* lbl_prog_title = nullptr; // null on a dialog without one

    QString Path_Text() const;
    void Set_Path_Text(const QString& path);
    // The list as the box holds it.
    QStringList Recent_Entries() const;

    // Browse_File, then Set_File_Name with its result.
    void com_Browse_Click();
    // Shows the file box; the chosen path, or empty (cancelled, or a folder
    // that could not be made).
    QString Browse_File();
    void Set_File_Name(const QString& path);
    void Add_Recent(const QString& path);
    // Writes the list, ahead of the names of the other dialogs that the store
    // keeps; a failure is told to the user.
    void Save_Recent_List();
    // Whether the recent list shows `path` here.
    bool Uses_Name(const QString& path) const;
    void Load_Recent_List();

    // True while the action runs.
    bool Action_Running() const { return action_running_; }

protected:
    explicit File_Dialog_Frame(const File_Dialog_Values& values);

    void On_Load() override;
    void On_Unload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    virtual Browse_Values Browse_Settings() const = 0;
    // The action button's work; not entered again while it runs.
    virtual void Run_Action() = 0;

    // Runs the action for a click, Enter or a double click.
    void Start_Action();

    // A message box with the dialog out of the top-most layer meanwhile.
    Box_Result Ask(const QString& text, Box_Buttons buttons, Box_Icon icon);
    void Tell(const QString& text, Box_Icon icon = Box_Icon::Critical);

    // The load steps again without showing the dialog, when a hand-over
    // closed it and the action goes on.
    void Load_Hidden();

    const File_Dialog_Values values_;

private:
    void Text_Changed();
    bool action_running_ = false;
};
