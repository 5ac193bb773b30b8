#include "core/file_dialog_frame.h"

#include <QDir>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/broadcasts.h"
#include "core/link_table.h"
#include "core/path_helpers.h"
#include "core/recent_files.h"
#include "core/shell_services.h"
#include "core/top_most.h"
#include "platform/fitted_text.h"
#include "platform/vb_color.h"

namespace {

// An entry of the recent list: the whole path is its data, the text the
// path as the list's width shows it (folders left out of its middle).
QString Entry_Path(const QListWidgetItem* item) { return item ? item->data(Qt::UserRole).toString() : QString(); }

void Shorten_Entry(QListWidget* list, QListWidgetItem* item)
{
    const QString shown = Shortened_Path(Entry_Path(item), QFontMetricsF(list->font()), list->viewport()->width() - 8);
    if (item->text() != shown)
        item->setText(shown);
}

QListWidgetItem* New_Entry(QListWidget* list, const QString& path)
{
    auto* item = new QListWidgetItem();
    item->setData(Qt::UserRole, path);
    item->setText(path);
    Shorten_Entry(list, item);
    return item;
}

void Set_Background(QWidget* widget, uint32_t colour)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Vb_Color(colour));
    palette.setColor(QPalette::Button, Vb_Color(colour));
    widget->setPalette(palette);
}

} // namespace

File_Dialog_Frame::File_Dialog_Frame(const File_Dialog_Values& values)
    : Program_Window(values.Caption, Window_Kind::Tool_Window), values_(values)
{
    Set_Background(this, 0xFFFFFF);

    auto* layout = new QVBoxLayout(this);
    if (values.Title_Label) {
        lbl_prog_title = new QLabel(this);
        lbl_prog_title->setObjectName(QStringLiteral("lbl_prog_title"));
        layout->addWidget(lbl_prog_title);
    }
    auto* heading = new QLabel(values.Heading, this);
    heading->setObjectName(QStringLiteral("lbl_Heading"));
    if (values.Heading_Points > 0) {
        QFont font = heading->font();
        font.setPointSize(values.Heading_Points);
        font.setBold(true);
        heading->setFont(font);
        heading->setFrameShape(QFrame::Box);
        Set_Background(heading, values.Heading_Colour);
    }
    layout->addWidget(heading);

    auto* band = new QLabel(values.Band_Text, this);
    band->setObjectName(QStringLiteral("lbl_Band"));
    Set_Background(band, values.Band_Colour);
    QPalette band_text = band->palette();
    band_text.setColor(QPalette::WindowText, Qt::white);
    band->setPalette(band_text);
    band->setMinimumHeight(18);
    layout->addWidget(band);

    auto* help = new QLabel(values.Help_Above_List, this);
    help->setObjectName(QStringLiteral("lbl_Help_List"));
    help->setWordWrap(true);
    layout->addWidget(help);

    cmb_Recent = new QLineEdit(this);
    cmb_Recent->setObjectName(QStringLiteral("cmb_Recent"));
    layout->addWidget(cmb_Recent);
    if (values.Recent_List) {
        lst_Recent = new QListWidget(this);
        lst_Recent->setObjectName(QStringLiteral("lst_Recent"));
        lst_Recent->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // entries are shortened to fit
        layout->addWidget(lst_Recent, 1);

        // The panel laid over the list while it is empty.
        pic_No_Recent = new QFrame(lst_Recent);
        pic_No_Recent->setObjectName(QStringLiteral("pic_No_Recent"));
        auto* no_recent_layout = new QVBoxLayout(pic_No_Recent);
        lbl_No_Recent = new QLabel(values.Empty_List_Text, pic_No_Recent);
        lbl_No_Recent->setAlignment(Qt::AlignCenter);
        QFont bold = lbl_No_Recent->font();
        bold.setBold(true);
        lbl_No_Recent->setFont(bold);
        no_recent_layout->addWidget(lbl_No_Recent);
        pic_No_Recent->hide();
    }

    auto* browse_row = new QHBoxLayout();
    com_Browse = new QPushButton(QStringLiteral("&Browse"), this);
    com_Browse->setObjectName(QStringLiteral("com_Browse"));
    browse_row->addWidget(com_Browse);
    if (!values.Help_Beside_Browse.isEmpty()) {
        auto* browse_help = new QLabel(values.Help_Beside_Browse, this);
        browse_help->setObjectName(QStringLiteral("lbl_Help_Browse"));
        browse_help->setWordWrap(true);
        browse_row->addWidget(browse_help, 1);
    }
    layout->addLayout(browse_row);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    com_Action = new QPushButton(values.Action_Caption, this);
    com_Action->setObjectName(values.Action_Name);
    Set_Background(com_Action, values.Action_Colour);
    if (values.Action_Bold) {
        QFont font = com_Action->font();
        font.setBold(true);
        com_Action->setFont(font);
    }
    com_Action->setEnabled(false);
    com_Action->setAutoDefault(false);
    buttons->addWidget(com_Action);
    com_Cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    com_Cancel->setObjectName(QStringLiteral("com_Cancel"));
    com_Cancel->setAutoDefault(false);
    buttons->addWidget(com_Cancel);
    layout->addLayout(buttons);

    connect(cmb_Recent, &QLineEdit::textChanged, this, [this] { Text_Changed(); });
    if (lst_Recent) {
        connect(lst_Recent, &QListWidget::currentRowChanged, this, [this](int row) {
            if (row >= 0)
                cmb_Recent->setText(Entry_Path(lst_Recent->item(row)));
        });
        connect(lst_Recent, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
            if (item)
                cmb_Recent->setText(Entry_Path(item));
            Start_Action();
        });
    }
    connect(com_Browse, &QPushButton::clicked, this, [this] { com_Browse_Click(); });
    connect(com_Action, &QPushButton::clicked, this, [this] { Start_Action(); });
    connect(com_Cancel, &QPushButton::clicked, this, [this] {
        if (!action_running_) // a transfer under way is not cut off by closing the dialog
            Unload();
    });

    // The window sees the keys before its controls.
    for (QWidget* child : {static_cast<QWidget*>(cmb_Recent), static_cast<QWidget*>(lst_Recent),
                           static_cast<QWidget*>(com_Browse), static_cast<QWidget*>(com_Action),
                           static_cast<QWidget*>(com_Cancel)})
        if (child)
            child->installEventFilter(this);
    if (lst_Recent)
        lst_Recent->viewport()->installEventFilter(this); // the entries follow its width
    resize(480, 360);
}

QString File_Dialog_Frame::Path_Text() const { return cmb_Recent->text(); }

void File_Dialog_Frame::Set_Path_Text(const QString& path) { cmb_Recent->setText(path); }

QStringList File_Dialog_Frame::Recent_Entries() const
{
    QStringList entries;
    for (int i = 0; lst_Recent && i < lst_Recent->count(); ++i)
        entries << Entry_Path(lst_Recent->item(i));
    return entries;
}

void File_Dialog_Frame::On_Load()
{
    // No close button in the title bar unless the dialog has one (Load made
    // the window an owned tool window).
    if (isWindow() && !testAttribute(Qt::WA_WState_Created)) {
        Qt::WindowFlags flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (values_.Close_Button)
            flags |= Qt::WindowCloseButtonHint;
        setWindowFlags(flags);
    }
    if (lbl_prog_title) {
        lbl_prog_title->setText(QStringLiteral("Zelt(Version 1.0)"));
        lbl_prog_title->adjustSize();
    }
    Pause_Other_Forms(Caption());
    if (!Is_Loaded())
        return;
    Centre_Over_Main_Window(this);
    Set_Top_Most(this);
    Load_Recent_List();
    // Every opening starts with the keys in the path box, whatever had them
    // at the last closing (the list, or nothing when another window had
    // taken them): a typed name goes there, never to the list's search.
    cmb_Recent->setFocus(Qt::OtherFocusReason);
    Stopped = false;
}

void File_Dialog_Frame::On_Unload()
{
    Enable_Keyboard_Timer();
    Resume_Paused_Form();
}

void File_Dialog_Frame::Load_Hidden()
{
    if (!Is_Loaded())
        Load();
}

void File_Dialog_Frame::Process_Link_Data()
{
    const int slot = Get_Current_Link();
    if (slot < 0 || slot >= Link_Slot_Count)
        return;
    const Link_Entry& link = Link_Table[static_cast<size_t>(slot)];
    if (link.Link_Source == QLatin1String("Auto") && link.Link_Command == QLatin1String("Pause"))
        Unload(); // the broadcast's sender releases the link
}

void File_Dialog_Frame::Text_Changed() { com_Action->setEnabled(!cmb_Recent->text().isEmpty()); }

bool File_Dialog_Frame::eventFilter(QObject* watched, QEvent* event)
{
    // The empty list's panel covers the whole list, and the entries fit it, at
    // whatever size the window gives it.
    if (watched == lst_Recent && event->type() == QEvent::Resize && pic_No_Recent)
        pic_No_Recent->setGeometry(lst_Recent->rect());
    if (lst_Recent && watched == lst_Recent->viewport() && event->type() == QEvent::Resize)
        for (int i = 0; i < lst_Recent->count(); ++i)
            Shorten_Entry(lst_Recent, lst_Recent->item(i));
    if (watched == cmb_Recent && event->type() == QEvent::FocusIn) {
        // The main window must not take the letters typed here. A focus event
        // that comes late, after the dialog closed, must not leave the keys off.
        if (Is_Loaded() && isVisible())
            Disable_Keyboard_Timer();
        // As a combo box's edit field on every desktop, the box selects its
        // text when it gets the keys, so that a typed name replaces the name
        // shown. A click places the cursor where it is made.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
            cmb_Recent->selectAll();
    } else if (watched == cmb_Recent && event->type() == QEvent::FocusOut) {
        Enable_Keyboard_Timer();
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    return Program_Window::eventFilter(watched, event);
}

void File_Dialog_Frame::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // While its action runs the dialog stays: the key is refused, and told.
        if (action_running_)
            Beep();
        else
            Unload();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Start_Action();
        break;
    default:
        Program_Window::keyPressEvent(event);
        return;
    }
    event->accept();
}

void File_Dialog_Frame::Start_Action()
{
    // Only with a name; and a second Enter while a transfer runs starts no second one.
    if (action_running_ || (cmb_Recent->text().isEmpty() && !values_.Action_Without_Path) || !Is_Loaded())
        return;
    action_running_ = true;
    try {
        Run_Action();
    } catch (...) {
    }
    action_running_ = false;
}

void File_Dialog_Frame::com_Browse_Click() { Set_File_Name(Browse_File()); }

QString File_Dialog_Frame::Browse_File()
{
    const Browse_Values browse = Browse_Settings();
    Set_Not_Top_Most(this);
    if (!browse.Folder.isEmpty() && !QDir().mkpath(browse.Folder))
        return QString(); // the dialog stays out of the top-most layer, as after any failure here
    File_Dialog_Request request;
    request.Save = values_.Save_Box;
    request.Title = browse.Title;
    request.Filter = browse.Filter;
    request.Initial_Dir = browse.Folder;
    const QString path = File_Dialog(request);
    Set_Top_Most(this);
    return path;
}

void File_Dialog_Frame::Set_File_Name(const QString& path)
{
    if (!path.isEmpty())
        cmb_Recent->setText(path);
}

void File_Dialog_Frame::Add_Recent(const QString& path)
{
    if (path.isEmpty() || !lst_Recent)
        return;
    for (int i = lst_Recent->count() - 1; i >= 0; --i)
        if (Entry_Path(lst_Recent->item(i)) == path)
            delete lst_Recent->takeItem(i);
    lst_Recent->insertItem(0, New_Entry(lst_Recent, path));
    lst_Recent->setCurrentRow(0);
    cmb_Recent->setText(path);
}

void File_Dialog_Frame::Save_Recent_List()
{
    if (!lst_Recent)
        return;
    QStringList list = Recent_Files::Read();
    const QStringList shown = Recent_Entries();
    for (auto entry = shown.rbegin(); entry != shown.rend(); ++entry)
        Recent_Files::Add(list, *entry);
    const Setting_Save result = Recent_Files::Write(list, values_.Recent_Limit);
    if (!result) {
        Set_Not_Top_Most(this);
        Report_Setting_Not_Saved(result);
        Set_Top_Most(this);
    }
}

void File_Dialog_Frame::Load_Recent_List()
{
    if (!lst_Recent)
        return;
    const QSignalBlocker block(lst_Recent);
    lst_Recent->clear();
    QStringList entries = Recent_Files::Read();
    entries.removeIf([this](const QString& path) { return !Uses_Name(path); });
    for (const QString& entry : entries)
        lst_Recent->addItem(New_Entry(lst_Recent, entry));
    if (entries.isEmpty()) {
        pic_No_Recent->setGeometry(lst_Recent->rect());
        pic_No_Recent->show();
        cmb_Recent->clear();
        return;
    }
    pic_No_Recent->hide();
    lst_Recent->setCurrentRow(0);
    cmb_Recent->setText(entries.front());
    com_Action->setEnabled(true);
}

bool File_Dialog_Frame::Uses_Name(const QString& path) const
{
    if (values_.Name_Extensions.isEmpty())
        return true;
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (!name.contains(QLatin1Char('.')))
        return true;
    for (const QString& extension : values_.Name_Extensions)
        if (name.endsWith(extension, Qt::CaseInsensitive))
            return true;
    return false;
}

Box_Result File_Dialog_Frame::Ask(const QString& text, Box_Buttons buttons, Box_Icon icon)
{
    Set_Not_Top_Most(this);
    const Box_Result answer = Message_Box(text, buttons, icon);
    if (Is_Loaded())
        Set_Top_Most(this);
    return answer;
}

void File_Dialog_Frame::Tell(const QString& text, Box_Icon icon) { Ask(text, Box_Buttons::Ok, icon); }
