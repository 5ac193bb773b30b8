#include "platform/dialogs.h"

#include <algorithm>
#include <vector>
#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>

#include "platform/clock.h"
#include "platform/key_focus.h"

namespace {

Message_Box_Handler message_box_handler;
Beep_Handler beep_handler;
File_Dialog_Handler file_dialog_handler;
QPointer<QWidget> dialog_parent;

QMessageBox::Icon Qt_Icon(Box_Icon icon)
{
    switch (icon) {
    case Box_Icon::Critical: return QMessageBox::Critical;
    case Box_Icon::Question: return QMessageBox::Question;
    case Box_Icon::Exclamation: return QMessageBox::Warning;
    case Box_Icon::Information: return QMessageBox::Information;
    case Box_Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

struct Button_Choice {
    QMessageBox::StandardButton Button;
    Box_Result Result;
};

std::vector<Button_Choice> Buttons_Of(Box_Buttons buttons)
{
    switch (buttons) {
    case Box_Buttons::Ok:
        return {{QMessageBox::Ok, Box_Result::Ok}};
    case Box_Buttons::Ok_Cancel:
        return {{QMessageBox::Ok, Box_Result::Ok}, {QMessageBox::Cancel, Box_Result::Cancel}};
    case Box_Buttons::Abort_Retry_Ignore:
        return {{QMessageBox::Abort, Box_Result::Abort}, {QMessageBox::Retry, Box_Result::Retry},
                {QMessageBox::Ignore, Box_Result::Ignore}};
    case Box_Buttons::Yes_No_Cancel:
        return {{QMessageBox::Yes, Box_Result::Yes}, {QMessageBox::No, Box_Result::No},
                {QMessageBox::Cancel, Box_Result::Cancel}};
    case Box_Buttons::Yes_No:
        return {{QMessageBox::Yes, Box_Result::Yes}, {QMessageBox::No, Box_Result::No}};
    case Box_Buttons::Retry_Cancel:
        return {{QMessageBox::Retry, Box_Result::Retry}, {QMessageBox::Cancel, Box_Result::Cancel}};
    }
    return {{QMessageBox::Ok, Box_Result::Ok}};
}

// The width a window needs for the window system to show its whole title:
// the bar beside it holds the window's icon and its buttons. A box sized by
// a short text alone ("Boot Error ") has its title elided to "...".
int Title_Bar_Width(const QString& title)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true); // as many window systems draw titles
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(title) + 4 * (metrics.height() + 16) + 32;
    // A title longer than the screen allows is elided all the same.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? std::min(width, screen->availableGeometry().width() * 3 / 4) : width;
}

bool dialogs_ended = false;

// What a box closed without a button answers: Cancel where it has one, else its first button.
Box_Result Closed_Answer(const std::vector<Button_Choice>& choices)
{
    for (const Button_Choice& choice : choices) {
        if (choice.Result == Box_Result::Cancel)
            return Box_Result::Cancel;
    }
    return choices.front().Result;
}

Box_Result Show_Message_Box(const Box_Request& request)
{
    QMessageBox box(Qt_Icon(request.Icon), request.Title, request.Text, QMessageBox::NoButton, dialog_parent);
    box.setTextFormat(Qt::PlainText);
    const std::vector<Button_Choice> choices = Buttons_Of(request.Buttons);
    for (const Button_Choice& choice : choices)
        box.addButton(choice.Button);
    // The first button is the default, as the program's boxes have it.
    box.setDefaultButton(choices.front().Button);
    // A row as wide as the title needs: the box sizes itself to its layout.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(Title_Bar_Width(request.Title), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    for (const Button_Choice& choice : choices) {
        if (clicked && clicked == box.button(choice.Button))
            return choice.Result;
    }
    return Closed_Answer(choices);
}

QString Show_File_Dialog(const File_Dialog_Request& request)
{
    QFileDialog dialog(dialog_parent, request.Title, request.Initial_Dir);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // The program's patterns were written for a system where names ignore
    // case ("Ostrevane.HLP" finds "Ostrevane.hlp"): the dialog matches them so.
    dialog.setFilter(dialog.filter() & ~QDir::Filters(QDir::CaseSensitive));
    const QStringList filters = Qt_Name_Filters(request.Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        if (request.Filter_Index >= 1 && request.Filter_Index <= filters.size())
            dialog.selectNameFilter(filters.at(request.Filter_Index - 1));
    }
    if (!request.File_Name.isEmpty())
        dialog.selectFile(request.File_Name);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.constFirst();
}

// "*.kvt;*.osl" -> "*.kvt *.osl"; "*.*" (every file on the program's home system) -> "*".
QStringList Qt_Patterns(const QString& patterns)
{
    QStringList result;
    for (QString pattern : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        pattern = pattern.trimmed();
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
        if (!pattern.isEmpty() && !result.contains(pattern))
            result.append(pattern);
    }
    return result;
}

} // namespace

void Set_Dialogs_Ended(bool ended) { dialogs_ended = ended; }

QStringList Qt_Name_Filters(const QString& filter)
{
    // The program's form alternates descriptions and patterns: "Text (*.txt)|*.txt|All (*.*)|*.*".
    const QStringList parts = filter.split(QLatin1Char('|'));
    static const QRegularExpression trailing_patterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QStringList patterns = Qt_Patterns(parts.at(i + 1));
        if (patterns.isEmpty())
            continue;
        QString description = parts.at(i);
        description.remove(trailing_patterns);
        description = description.trimmed();
        const QString list = QStringLiteral("(") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
        filters.append(description.isEmpty() ? list : description + QLatin1Char(' ') + list);
    }
    return filters;
}

Box_Result Message_Box(const QString& text, Box_Buttons buttons, Box_Icon icon, const QString& title)
{
    Box_Request request;
    request.Text = text;
    request.Buttons = buttons;
    request.Icon = icon;
    request.Title = title.isEmpty() ? QStringLiteral("Ostrevane") : title;
    if (dialogs_ended)
        return Closed_Answer(Buttons_Of(buttons));
    // The box takes the keyboard while it is open; it goes back where it was
    // after, not to the box's parent.
    const Key_Focus::Keys_Kept keys;
    const Event_Nesting_Scope nested; // the box serves events while it is up
    if (message_box_handler)
        return message_box_handler(request);
    return Show_Message_Box(request);
}

void Beep()
{
    if (beep_handler)
        beep_handler();
    else
        QApplication::beep();
}

QString File_Dialog(const File_Dialog_Request& request)
{
    if (dialogs_ended)
        return QString();
    const Key_Focus::Keys_Kept keys;
    const Event_Nesting_Scope nested;
    if (file_dialog_handler)
        return file_dialog_handler(request);
    return Show_File_Dialog(request);
}

void Set_Message_Box_Handler(Message_Box_Handler handler) { message_box_handler = std::move(handler); }
void Set_Beep_Handler(Beep_Handler handler) { beep_handler = std::move(handler); }
void Set_File_Dialog_Handler(File_Dialog_Handler handler) { file_dialog_handler = std::move(handler); }
void Set_Dialog_Parent(QWidget* parent) { dialog_parent = parent; }
QWidget* Dialog_Parent() { return dialog_parent; }
