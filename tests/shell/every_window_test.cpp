// Every window of the program as a user meets it on the screens people run,
// 1024x768 and 1280x1024, connected to an ECU and offline: every text a
// control shows is whole in it, measured with the font the control really
// uses, and every window lies on the screen.
#include <cmath>
#include <functional>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "configuration/frm_configtune.h"
#include "controls/user_com_button.h"
#include "core/file_dialog_frame.h"
#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/line_hold.h"
#include "ecu/serial_link.h"
#include "logging/frm_log.h"
#include "logging/frm_log_load.h"
#include "logging/frm_log_path.h"
#include "logging/frm_logged_maps.h"
#include "logging/log_path_setting.h"
#include "map_screens/aux_map_texts.h"
#include "map_screens/frm_accel.h"
#include "map_screens/frm_auxillary_maps.h"
#include "map_screens/frm_correct_fuel.h"
#include "map_screens/frm_tuner.h"
#include "map_screens/tuner_pages.h"
#include "shell/frm_main.h"
#include "shell/frm_menu.h"
#include "shell/frm_prog_connect.h"
#include "support/log_files.h"
#include "support/program_fixture.h"
#include "support/test_ecu.h"
#include "transfer/frm_file_load.h"
#include "transfer/frm_file_save.h"
#include "transfer/frm_log_data.h"
#include "transfer/frm_log_save.h"
#include "transfer/frm_pro_load.h"
#include "transfer/frm_pro_save.h"

namespace {

// A text its control cannot hold.
struct Cut_Text {
    std::string Where;
    std::string Text;
    // Needed and Room are pixels: across in most entries, down in those whose Text ends in
    // "(down)". An entry is made when Needed is the larger, or when a label's strokes spill over
    // its top or bottom.
    int Needed = 0;
    int Room = 0;
};

// Names a widget for a failure message as "[caption] class objectName", without the last part when
// no object name is set. The caption is what tells two screens with the same control apart.
std::string Name_Of(const QWidget* widget)
{
    std::string name = widget->metaObject()->className();
    if (!widget->objectName().isEmpty())
        name += " " + widget->objectName().toStdString();
    const QWidget* window = widget->window();
    QString caption = window->windowTitle();
    // A screen inside the main window is not a window of its own to Qt, so window() gives the main
    // window and its caption. The walk up the parents, starting at the widget itself, stops at the
    // nearest sub-window and takes its caption instead; without one, the caption of window()
    // stands.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const auto* sub = qobject_cast<const QMdiSubWindow*>(w)) {
            caption = sub->windowTitle();
            break;
        }
    return "[" + caption.toStdString() + "] " + name;
}

// The room a label gives its text across: its inside less the margins, and
// less the indent QLabel keeps from a border on the side the text is aligned to.
int Room_Across(const QLabel* label)
{
    // contentsRect() already leaves out the frame, so only the label's margin, once for each side,
    // is still to be taken off.
    int room = label->contentsRect().width() - 2 * label->margin();
    int indent = label->indent();
    // A negative indent means QLabel works it out itself: with a frame, half the width of an "x"
    // less the margin. With an "x" 8 px wide and no margin, that is 4 px. Without a frame the
    // value stays negative and the test below takes nothing off.
    if (indent < 0 && label->frameWidth() > 0)
        indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - label->margin();
    if (indent > 0) {
        // Leading and trailing alignment become left or right according to the layout direction,
        // so the indent comes off on the side where it is painted. Text centred across loses
        // nothing.
        const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
        if (align & Qt::AlignLeft)
            room -= indent;
        if (align & Qt::AlignRight)
            room -= indent;
    }
    return room;
}

int Advance(const QFont& font, const QString& text)
{
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text) - 0.01));
}

// Records a cut only when the text needs more than the room; a text exactly as wide as its room is
// whole.
void Check_Text(std::vector<Cut_Text>& cuts, const QWidget* widget, const QString& text, int needed, int room)
{
    if (needed > room)
        cuts.push_back({Name_Of(widget), text.toStdString(), needed, room});
}

// Measures a label as QLabel lays it out: a wrapping label as one block, any other label line by
// line across and then by its strokes down.
void Check_Label(std::vector<Cut_Text>& cuts, const QLabel* label)
{
    // Rich text is left out because these metrics would count its markup as letters.
    if (label->text().isEmpty() || label->textFormat() == Qt::RichText)
        return;
    const QFontMetrics metrics = label->fontMetrics();
    const QString text = label->text();
    const QRect inside = label->contentsRect();
    if (label->wordWrap()) {
        // The text is wrapped at the label's real width in a box too tall to limit it. A single
        // word wider than the line cannot be wrapped, so the width that comes back can still
        // exceed the room and has to be checked as well as the height.
        const QRect needed = metrics.boundingRect(QRect(0, 0, Room_Across(label), 100000),
                                                  Qt::TextWordWrap | int(label->alignment()), text);
        Check_Text(cuts, label, text, needed.width(), Room_Across(label));
        // Two pixels too many down are let pass, since the height of a block counts the full line
        // height and not just the strokes.
        Check_Text(cuts, label, text + " (down)", needed.height(), inside.height() + 2);
        return;
    }
    QString plain = text;
    // Texts may break their lines with "\r\n". With the "\r" gone, "a\r\nb" splits into "a" and
    // "b", and no carriage return is measured as part of a line.
    plain.remove(QLatin1Char('\r'));
    const QStringList lines = plain.split(QLatin1Char('\n'));
    for (const QString& line : lines)
        Check_Text(cuts, label, line, Advance(label->font(), line), Room_Across(label));
    // Down: the strokes of the text where the label's alignment puts them.
    const QRect block = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                            QSize(1, metrics.height() * static_cast<int>(lines.size())), inside);
    // The rectangle round the strokes themselves, measured from the baseline, so its top is
    // negative for letters that stand above it. All lines are joined, so the highest and the
    // lowest stroke found anywhere stand for the first and the last line; this can only make the
    // check stricter.
    const QRect ink = metrics.tightBoundingRect(lines.join(QString()));
    const int top = block.top() + metrics.ascent() + ink.top();
    const int bottom = block.top() + metrics.height() * (static_cast<int>(lines.size()) - 1) + metrics.ascent() + ink.bottom();
    // One pixel over either edge is allowed. The strokes are compared and not the line height,
    // because a label lower than its font's line can still show its letters whole.
    if (top < inside.top() - 1 || bottom > inside.bottom() + 1)
        cuts.push_back({Name_Of(label), text.toStdString() + " (down)", bottom - top + 1, inside.height()});
}

// Gives the text as it is drawn: a single "&" only marks the shortcut letter and takes no room,
// while "&&" is drawn as one "&". The pairs are set aside as "\x01" first, or the removal would
// take them too: "Save && &Load" becomes "Save & Load".
QString Without_Mnemonic(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// Finds the room from the button's style, because the same button leaves its text a different
// width under another style.
void Check_Button(std::vector<Cut_Text>& cuts, const QAbstractButton* button)
{
    const QString text = Without_Mnemonic(button->text());
    if (text.isEmpty())
        return;
    int room = 0;
    // Check boxes and radio buttons draw their text beside the indicator, so the room is the width
    // less the indicator and the gap after it: a box 100 px wide with a 13 px indicator and a 6 px
    // gap leaves 81. The style keeps separate figures for the two kinds.
    if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button)) {
        const bool check = qobject_cast<const QCheckBox*>(button) != nullptr;
        room = button->width()
               - button->style()->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth)
               - button->style()->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing);
    } else {
        // Any other kind of button is measured as a push button, by the rectangle the style keeps
        // for its contents inside the bevel.
        QStyleOptionButton option;
        option.initFrom(button);
        room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    }
    Check_Text(cuts, button, text, Advance(button->font(), text), room);
}

// Measures the items scrolled out of view too, as the user can bring them in. The viewport is used
// because it already leaves out the frame and a scroll bar that is showing; 4 px more are kept
// free.
void Check_List(std::vector<Cut_Text>& cuts, const QListWidget* list)
{
    const int room = list->viewport()->width() - 4;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        const QFont font = item->font();
        // An item's font may set only some of its properties, or none. Resolving it against the
        // list's font fills in the rest, which gives the font the item is drawn with.
        const QFontMetrics metrics(font.resolve(list->font()));
        Check_Text(cuts, list, item->text(), metrics.horizontalAdvance(item->text()), room);
    }
}

// Closed, the chosen entry in the field; open, every entry in the list.
void Check_Combo(std::vector<Cut_Text>& cuts, const QComboBox* combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    // initFrom() copies only what all widgets share. Whether the combo can be edited has to be set
    // by hand, since a style may place the edit field differently for the two kinds.
    option.editable = combo->isEditable();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    Check_Text(cuts, combo, combo->currentText(), Advance(combo->font(), combo->currentText()), field.width());
    const QAbstractItemView* list = combo->view();
    // The opened list is taken to be as wide as the combo, or as the view's minimum width if that
    // is larger. Its frame and a scroll bar come off even when the list is short enough to need
    // none. A combo of 120 px with a 1 px frame and a 16 px bar leaves 102, and with the 6 px
    // added below an entry may be 96 wide.
    const int open_width = std::max(list->minimumWidth(), combo->width()) - 2 * list->frameWidth()
                           - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int i = 0; i < combo->count(); ++i)
        Check_Text(cuts, combo, combo->itemText(i) + " (open)", Advance(list->font(), combo->itemText(i)) + 6,
                   open_width);
}

// Measures the caption of each tab, chosen or not, against its own tab, of which 8 px are kept for
// the edges.
void Check_Tabs(std::vector<Cut_Text>& cuts, const QTabBar* bar)
{
    for (int i = 0; i < bar->count(); ++i) {
        const QString text = Without_Mnemonic(bar->tabText(i));
        Check_Text(cuts, bar, text, bar->fontMetrics().horizontalAdvance(text), bar->tabRect(i).width() - 8);
    }
}

// This button draws its own text, so its width is taken with the metrics at 96 dpi and not with
// those of the widget, and 2 px of the inside are kept free.
void Check_Command_Button(std::vector<Cut_Text>& cuts, const User_com_Button* button)
{
    const QFontMetrics metrics = Metrics_At_96_Dpi(button->font());
    Check_Text(cuts, button, button->Text(), metrics.horizontalAdvance(button->Text()),
               button->contentsRect().width() - 2);
}

// Every text in a window and the windows it holds, as shown now.
void Collect_Cuts(std::vector<Cut_Text>& cuts, QWidget* root)
{
    // findChildren() goes down through all levels but leaves out the root, which is added because
    // it may itself be a control with text.
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        // A widget can count as visible to Qt and still lie wholly outside what its parents show.
        // Nothing of its text is on the screen then, so it is not measured.
        if (!widget->isVisible() || widget->visibleRegion().isEmpty())
            continue;
        // The first cast that fits decides the check, and a widget of none of these kinds is
        // passed over. A new kind of control with text needs a branch here, or its texts go
        // unchecked without any failure.
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            Check_Label(cuts, label);
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            Check_Button(cuts, button);
        else if (const auto* list = qobject_cast<const QListWidget*>(widget))
            Check_List(cuts, list);
        else if (const auto* combo = qobject_cast<const QComboBox*>(widget))
            Check_Combo(cuts, combo);
        else if (const auto* bar = qobject_cast<const QTabBar*>(widget))
            Check_Tabs(cuts, bar);
        else if (const auto* command = qobject_cast<const User_com_Button*>(widget))
            Check_Command_Button(cuts, command);
    }
}

// Calls `check` with each label of `window` as it is painted.
class Paint_Watch : public QObject {
public:
    // Watches the labels that exist now; one created later is not seen. The window must therefore
    // have built its labels before the watch is made.
    Paint_Watch(QWidget* window, std::function<void(const QLabel*)> check) : check_(std::move(check))
    {
        for (QLabel* label : window->findChildren<QLabel*>()) {
            label->installEventFilter(this);
            labels_.push_back(label);
        }
    }
    // The labels are kept as plain pointers, so they must outlive the watch.
    ~Paint_Watch() override
    {
        for (QLabel* label : labels_)
            label->removeEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter runs before the label handles the event, so the check sees the text that is
        // about to be drawn. The cast holds because the filter is put on labels only, and
        // returning false lets the painting go on.
        if (event->type() == QEvent::Paint)
            check_(static_cast<const QLabel*>(watched));
        return false;
    }

private:
    std::function<void(const QLabel*)> check_;
    std::vector<QLabel*> labels_;
};

// The windows in two halves, each a test of its own, so that neither runs
// long on a busy machine or under the sanitizers.
enum class Part { Screens, Files };

struct Mode {
    QSize Screen;
    bool Online;
    Part Windows;
};

// Builds names such as "1024x768_Connected_Screens". googletest accepts only letters, digits and
// underscores in the name of a parameterised test, so anything added here must keep to those.
std::string Mode_Text(const Mode& mode)
{
    return std::to_string(mode.Screen.width()) + "x" + std::to_string(mode.Screen.height())
           + (mode.Online ? "_Connected" : "_Offline") + (mode.Windows == Part::Screens ? "_Screens" : "_Files");
}

std::string Mode_Name(const ::testing::TestParamInfo<Mode>& info) { return Mode_Text(info.param); }

// googletest finds this function by its name and prints the mode with it in failures, in place of
// the raw bytes of the struct.
void PrintTo(const Mode& mode, std::ostream* out) { *out << Mode_Text(mode); }

// Folders deep enough that a path to them is wider than any control.
const QString Deep_Folders =
    QStringLiteral("customers/the red car of the summer/season two thousand and twenty five/after the dyno day");

// Runs one mode for each test. A visit brings a window up and calls Look, which measures the whole
// screen and reports each cut as a failure of its own. Look_While does the same for windows that
// show only while a call holds the program.
class Every_Window_Test : public Program_Fixture, public ::testing::WithParamInterface<Mode> {
protected:
    // The windows are single instances that outlast a test, and a visit that fails leaves its
    // window open. They are unloaded here whatever happened, before the fixture takes the rest
    // down, and the main window gets its old size back, so the next mode starts from the same
    // state.
    void TearDown() override
    {
        for (Program_Window* window : std::initializer_list<Program_Window*>{
                 &frm_Tuner::Instance(), &frm_Configtune::Instance(), &frm_Correct_Fuel::Instance(),
                 &frm_Accel::Instance(), &frm_Auxillary_Maps::Instance(), &frm_Log::Instance(),
                 &frm_Logged_Maps::Instance(), &frm_File_Load::Instance(), &frm_File_Save::Instance(),
                 &frm_Log_Load::Instance(), &frm_Log_Save::Instance()})
            window->Unload();
        Program_Fixture::TearDown();
        Main_Window().resize(size_);
    }

    bool Online() const { return GetParam().Online; }

    // Everything on the screen now: the main window with its screens and the
    // windows of their own. `settle` lets the screens draw first; a look from
    // inside a running transfer takes the screen as it is.
    void Look(const QString& what, bool settle = true)
    {
        if (settle)
            Run_For(300);
        std::vector<Cut_Text> cuts;
        Collect_Cuts(cuts, &Main_Window());
        // The main window is maximised: it is the screen.
        const QRect screen = Main_Window().frameGeometry();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // The main window has been searched above. Menus are left out of both checks.
            if (window == &Main_Window() || !window->isVisible() || qobject_cast<QMenu*>(window))
                continue;
            Collect_Cuts(cuts, window);
            EXPECT_TRUE(screen.contains(window->frameGeometry()))
                << what.toStdString() << ": " << Name_Of(window) << " lies off the screen: " << window->frameGeometry().x()
                << "," << window->frameGeometry().y() << " " << window->frameGeometry().width() << "x"
                << window->frameGeometry().height() << " on " << screen.width() << "x" << screen.height();
        }
        // The geometry of a sub-window is relative to the viewport of the area that holds it, so
        // it is compared with that viewport and not with the screen.
        for (QMdiSubWindow* sub : Main_Window().Mdi_Area()->subWindowList()) {
            if (sub->isVisible()) {
                EXPECT_TRUE(Main_Window().Mdi_Area()->viewport()->rect().contains(sub->geometry()))
                    << what.toStdString() << ": " << Name_Of(sub) << " lies off the screen";
            }
        }
        // ADD_FAILURE does not stop the test, so one run lists all the cuts of a look and the
        // remaining windows are still visited.
        for (const Cut_Text& cut : cuts)
            ADD_FAILURE() << what.toStdString() << ": " << cut.Where << " \"" << cut.Text << "\" needs " << cut.Needed
                          << " px of " << cut.Room;
        ++looks_;
        Save_Screenshots(what);
    }

    // OSTREVANE_SCREENSHOTS=<folder> keeps a picture of every look.
    void Save_Screenshots(const QString& what) const
    {
        const QString folder = QString::fromLocal8Bit(qgetenv("OSTREVANE_SCREENSHOTS"));
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // The last two parts are filled in by one call, so a "%" in `what` is not taken for a
        // placeholder. The width alone tells the screens apart, as the two sizes tested differ in
        // it.
        QString name = QStringLiteral("%1_%2_%3")
                           .arg(GetParam().Screen.width())
                           .arg(Online() ? QStringLiteral("connected") : QStringLiteral("offline"), what);
        // Each run of other characters becomes one underscore, so that the name works as a file
        // name: "tuner page 10" on the small screen, connected, gives
        // "1024_connected_tuner_page_10.png". Further windows get "_1", "_2" and so on before the
        // ending.
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("_"));
        Main_Window().grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        int n = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != &Main_Window() && window->isVisible())
                window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral("_%1.png").arg(++n));
    }

    // Looks at `window` once whenever it shows while `run` holds the program
    // (a transfer, a dialog that returns when it closes), then runs `after`.
    void Look_While(const QString& what, const std::function<bool()>& shown, const std::function<void()>& run,
                    const std::function<void()>& after = {})
    {
        // The timer fires from whatever event loop `run` keeps going, which is how the look gets
        // in while the call has not returned. A `run` that handles no events would never be looked
        // at.
        bool looked = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (looked || !shown())
                return;
            // Set before the look, so that a tick arriving while the look or `after` handles
            // events cannot start a second one.
            looked = true;
            // No settling here: it would wait 300 ms inside the timer's own call, and the window
            // of a short transfer could be gone by then.
            Look(what, false);
            if (after)
                after();
        });
        timer.start(5);
        run();
        timer.stop();
        // Without this a window that came and went unseen would leave the test passing with
        // nothing measured.
        EXPECT_TRUE(looked) << what.toStdString() << " never showed";
    }

    static void Key(QWidget* target, int key) { QTest::keyClick(target, static_cast<Qt::Key>(key)); }
    static void Click(QWidget* target) { QTest::mouseClick(target, Qt::LeftButton); }

    // The ECU shows `page` and the screens have drawn it. The simulated ECU
    // has pages 0 to 26 and 62 only: it is given the time the ECU would take.
    void Wait_For_Page(int page)
    {
        // Offline there is no echo to wait for, so the fixed time below is all the screens get.
        // Connected, a page that does not come is reported and the visit goes on.
        if (Online()) {
            EXPECT_TRUE(Run_Until([page] { return Get_Page(Live_Frame.Page_Echo) == page; }, 5000)) << page;
        }
        Run_For(200);
    }

    // Opens a file dialog with its key or menu entry and gives it a path.
    static void Run_Dialog(File_Dialog_Frame& dialog, const std::function<void()>& open, const QString& path)
    {
        // A menu entry chosen while an exchange holds the line only beeps.
        ASSERT_TRUE(Run_Until([] { return !Line_Held(); }, 10000));
        open();
        // An assertion that fails here only leaves this function; the caller carries on until it
        // checks for itself.
        ASSERT_TRUE(Run_Until([&] { return dialog.isVisible(); }, 5000));
        dialog.Set_Path_Text(path);
        Key(dialog.cmb_Recent, Qt::Key_Return);
    }

    QTemporaryDir files_;
    // The size of the main window before the test changed it, for TearDown to restore.
    QSize size_;
    int looks_ = 0;
};

// Writes `lines` numbers, one a line, as the program's map and log files hold them.
void Write_Number_Lines(const QString& path, int lines, int value)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray line = QByteArray::number(value) + "\r\n";
    for (int i = 0; i < lines; ++i)
        file.write(line);
}

} // namespace

TEST_P(Every_Window_Test, EveryTextIsWholeInItsControl)
{
    // Taken before the first resize, or TearDown would restore the size under test.
    size_ = Main_Window().size();
    ASSERT_TRUE(files_.isValid());
    const QString deep = files_.filePath(Deep_Folders);
    ASSERT_TRUE(QDir().mkpath(deep));

    Test_Ecu ecu;
    // Fills the 32 cells with three-digit numbers, 200 to 231 and 100 to 131, so that what is
    // shown from them is wide. The single cells below are set afterwards because some replace a
    // value from this loop: cell 0 of the aux chip goes from 100 to 7.
    for (int i = 0; i < 32; ++i) {
        ecu.Set_Cell(Ecu_Chip::Trig, 62, i, static_cast<uint8_t>(200 + i));
        ecu.Set_Cell(Ecu_Chip::Aux, 62, i, static_cast<uint8_t>(100 + i));
    }
    ecu.Set_Cell(Ecu_Chip::Fuel, 62, 0, 7);
    ecu.Set_Cell(Ecu_Chip::Fuel, 62, 1, 1);
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 15, 40);
    ecu.Set_Cell(Ecu_Chip::Aux, 62, 0, 7);
    ecu.Set_Live_Byte(Frame_Byte::Rpm_Period_Hi, 0);
    ecu.Set_Live_Byte(Frame_Byte::Rpm_Period_Lo, 101);

    // Connected, COM1 on the ECU and COM2 on a device that is not there: the
    // search says why on the status bar, beside the progress window.
    if (Online()) {
        Start_Program({{1, ecu.Slave_Path()}, {2, "/nonexistent/serial/by-id/usb-FTDI_FT232R_USB_UART_A9Z8Y7X6-if00-port0"}});
        Main_Window().resize(GetParam().Screen);
        // The scan holds the program while its window shows: each text is
        // checked as it is drawn.
        std::vector<Cut_Text> cuts;
        // Counts the paints seen, since an empty list of cuts would also come from a window that
        // was never drawn. The list and the counter are declared before the watch, so they outlive
        // the callback that refers to them.
        int drawn = 0;
        Paint_Watch watch(&frm_Prog_Connect::Instance(), [&](const QLabel* label) {
            ++drawn;
            Check_Label(cuts, label);
        });
        // The watch has to be in place before this wait, because the scan and its progress window
        // run inside it.
        ASSERT_TRUE(Connected(20000));
        EXPECT_GT(drawn, 0) << "the connection progress window never showed";
        for (const Cut_Text& cut : cuts)
            ADD_FAILURE() << "connection progress: " << cut.Where << " \"" << cut.Text << "\" needs " << cut.Needed
                          << " px of " << cut.Room;
    } else {
        Start_Program();
        Main_Window().resize(GetParam().Screen);
        Run_For(100);
        Main_Window().Go_Offline();
    }
    ASSERT_TRUE(Run_Until([] { return frm_Tuner::Instance().Is_Loaded(); }, 5000));
    frm_Tuner& tuner = frm_Tuner::Instance();
    Run_For(500);

    // The simulated ECU is no chip the configuration screen, the auxiliary
    // maps or the upload can work with (its frames carry chip code 1): those
    // windows are seen connected only.
    struct Window_Case {
        const char* Name;
        Part Windows;
        bool Connected_Only;
        // Brings the window up, looks at it and closes it again. The assertions inside return from
        // the visit alone, so the loop at the end has to ask whether one failed.
        std::function<void()> Visit;
    };
    // Visited from top to bottom, and the order matters: the F4 entry writes the files named "day
    // one" that the F3 entry loads, and each entry closes its window so that the next look does
    // not measure it again.
    const Window_Case windows[] = {
        {"Fuel and Ignition Management (F)",
         Part::Screens,
         false,
         [&] {
             Look(QStringLiteral("tuner fuel"));
             for (const int page : {10, 56}) {
                 // A page is chosen by one character counted from "a", which is 97: page 10 is
                 // 107, the letter "k", and page 56 is 153, a byte beyond ASCII that the cast
                 // passes on unchanged.
                 Send_Command(std::string(1, static_cast<char>(97 + page)));
                 Wait_For_Page(page);
                 Look(QStringLiteral("tuner page %1").arg(page));
             }
             // The configuration page of each chip, the aux chip in each kind of mode.
             for (const auto& [key, name] : {std::pair{Qt::Key_6, "fuel"}, std::pair{Qt::Key_5, "trig"}}) {
                 Key(&tuner, key);
                 Wait_For_Page(62);
                 Look(QStringLiteral("tuner configuration %1").arg(QLatin1String(name)));
             }
             Key(&tuner, Qt::Key_8);
             Wait_For_Page(62);
             for (const uint8_t mode : {3, 8, 10, 11, 0}) {
                 // The mode is changed in the simulated ECU itself, and the look's settling time
                 // lets the screen follow. Offline there is no cell to change, so the five looks
                 // would be the same and the loop ends after the first.
                 if (Online())
                     ecu.Set_Cell(Ecu_Chip::Aux, 62, 1, mode);
                 Look(QStringLiteral("tuner configuration aux mode %1").arg(mode));
                 if (!Online())
                     break;
             }
             // Back to the fuel chip's first map by the commands alone: F is
             // also the main window's letter, acted on after the next key.
             Send_Command("Y");
             Send_Command("a");
             Wait_For_Page(0);
         }},
        {"Configuration and Setup (F5)",
         Part::Screens,
         true,
         [&] {
             Key(&Main_Window(), Qt::Key_F5);
             frm_Configtune& setup = frm_Configtune::Instance();
             ASSERT_TRUE(Run_Until([&] { return setup.Is_Loaded(); }, 10000)) << script.Box_Texts();
             // The count comes from the tab widget, so a tab added later is looked at without a
             // change here.
             for (int tab = 0; tab < setup.SSTab->count(); ++tab) {
                 setup.SSTab->setCurrentIndex(tab);
                 Run_For(500);
                 // Turning the tabs must not bring another screen to the front, or the look would
                 // measure this one partly covered.
                 EXPECT_EQ(Main_Window().Mdi_Area()->activeSubWindow(), setup.Frame_Widget());
                 Look(QStringLiteral("setup tab %1").arg(setup.SSTab->tabText(tab)));
             }
             setup.Unload();
         }},
        {"Fuel Correction Maps 1 (F6)",
         Part::Screens,
         false,
         [&] {
             Key(&Main_Window(), Qt::Key_F6);
             frm_Correct_Fuel& screen = frm_Correct_Fuel::Instance();
             ASSERT_TRUE(Run_Until([&] { return screen.Is_Loaded(); }, 5000));
             for (int map = 0; map < 6; ++map) {
                 Click(screen.Map_Button[static_cast<size_t>(map)]);
                 // The six buttons stand for pages 56 to 61 in order, so button 0 waits for 56 and
                 // button 5 for 61.
                 Wait_For_Page(56 + map);
                 Look(QStringLiteral("F6 page %1").arg(56 + map));
             }
             screen.Unload();
         }},
        {"Fuel Correction Maps 2 (F7)",
         Part::Screens,
         false,
         [&] {
             Key(&Main_Window(), Qt::Key_F7);
             frm_Accel& screen = frm_Accel::Instance();
             ASSERT_TRUE(Run_Until([&] { return screen.Is_Loaded(); }, 5000));
             for (int state = 1; state <= 5; ++state) {
                 // The states are numbered from 1 and the buttons from 0.
                 Click(screen.State_Button[static_cast<size_t>(state - 1)]);
                 Look(QStringLiteral("F7 map %1").arg(state));
             }
             screen.Unload();
         }},
        {"Auxillary Maps (F8)",
         Part::Screens,
         true,
         [&] {
             Key(&Main_Window(), Qt::Key_F8);
             frm_Auxillary_Maps& screen = frm_Auxillary_Maps::Instance();
             ASSERT_TRUE(Run_Until([&] { return screen.Is_Loaded(); }, 5000));
             for (const Aux_Map_Group group : Aux_Map_Groups) {
                 Click(screen.Group_Button(group));
                 Run_For(300);
                 Look(QStringLiteral("F8 group %1").arg(static_cast<int>(group)));
             }
             screen.Unload();
         }},
        {"Save to File (F4), and the chips read into map files",
         Part::Files,
         false,
         [&] {
             Key(&Main_Window(), Qt::Key_F4);
             ASSERT_TRUE(Run_Until([] { return frm_File_Save::Instance().isVisible(); }, 5000));
             Look(QStringLiteral("F4 with no recent file"));
             frm_File_Save::Instance().Unload();
             // Waiting for a percentage above 0 means that the progress window is looked at with a
             // transfer under way, not in its first empty state.
             Look_While(
                 QStringLiteral("F4 reading a chip"),
                 [] { return frm_Pro_Save::Instance().isVisible() && frm_Pro_Save::Instance().Shown_Percent > 0; },
                 [&] {
                     Run_Dialog(frm_File_Save::Instance(), [] { Key(&Main_Window(), Qt::Key_F4); },
                                deep + QStringLiteral("/day one"));
                     // Keeps events running, and with them the timer of the look, until the save
                     // has closed its dialog or 30 seconds have passed.
                     Run_Until([] { return !frm_File_Save::Instance().Is_Loaded(); }, 30000);
                 });
             // Opened again because the save has put its long path among the recent files, which
             // the combo now has to cope with both closed and open.
             Key(&Main_Window(), Qt::Key_F4);
             ASSERT_TRUE(Run_Until([] { return frm_File_Save::Instance().isVisible(); }, 5000));
             Look(QStringLiteral("F4 with a recent file"));
             frm_File_Save::Instance().Unload();
         }},
        {"Load from File (F3), and the map files written to the chips",
         Part::Files,
         false,
         [&] {
             Look_While(
                 QStringLiteral("F3 writing a chip"),
                 [] { return frm_Pro_Load::Instance().isVisible() && frm_Pro_Load::Instance().Shown_Percent > 0; },
                 [&] {
                     Run_Dialog(frm_File_Load::Instance(), [] { Key(&Main_Window(), Qt::Key_F3); },
                                deep + QStringLiteral("/day one"));
                     Run_Until([] { return !frm_File_Load::Instance().Is_Loaded(); }, 30000);
                 });
             // The load holds the line until the ECU is back where the screen
             // is, and F3 meanwhile only beeps.
             ASSERT_TRUE(Run_Until([] { return !frm_File_Load::Instance().Is_Loaded() && !Line_Held(); }, 30000));
             Key(&Main_Window(), Qt::Key_F3);
             ASSERT_TRUE(Run_Until([] { return frm_File_Load::Instance().isVisible(); }, 5000));
             Look(QStringLiteral("F3"));
             frm_File_Load::Instance().Unload();
         }},
        {"Upload Datalogging, and the upload",
         Part::Files,
         true,
         [&] {
             Main_Window().submenu_Data_Log->trigger();
             ASSERT_TRUE(Run_Until([] { return frm_Log_Save::Instance().isVisible(); }, 5000)) << script.Box_Texts();
             Look(QStringLiteral("upload"));
             frm_Log_Save::Instance().Unload();
             Look_While(
                 QStringLiteral("uploading the log"),
                 [] { return frm_Log_Data::Instance().isVisible() && frm_Log_Data::Instance().Shown_Percent > 0; },
                 [&] {
                     Run_Dialog(frm_Log_Save::Instance(), [] { Main_Window().submenu_Data_Log->trigger(); },
                                deep + QStringLiteral("/track day"));
                     // The upload is given twice the time of the map files before the wait gives
                     // up.
                     Run_Until([] { return !frm_Log_Save::Instance().Is_Loaded(); }, 60000);
                 });
         }},
        {"Logging Screen (F9), and an uploaded log on its charts",
         Part::Files,
         false,
         [&] {
             const QString log = deep + QStringLiteral("/the last run.kvl");
             // The file has to exist before its path is entered. Each line is "128" and a line
             // end, 5 bytes, so 53248 lines make 266240 bytes.
             Write_Number_Lines(log, 53248, 128);
             Key(&Main_Window(), Qt::Key_F9);
             ASSERT_TRUE(Run_Until([] { return frm_Log_Load::Instance().isVisible(); }, 5000));
             Look(QStringLiteral("F9"));
             frm_Log_Load::Instance().Set_Path_Text(log);
             Key(frm_Log_Load::Instance().cmb_Recent, Qt::Key_Return);
             ASSERT_TRUE(Run_Until([] { return frm_Logged_Maps::Instance().isVisible(); }, 5000)) << script.Box_Texts();
             Look(QStringLiteral("uploaded log"));
             frm_Logged_Maps::Instance().Unload();
         }},
        {"Show Logged Data (S): a log of half an hour",
         Part::Files,
         false,
         [&] {
             // The values run from 0 to 8999, and each column climbs faster than the one before:
             // row 5000 gives 5000 in column 0 and 10000 % 9000 = 1000 in column 1. The log goes
             // to the default place because the menu entry below is given no path.
             Write_Test_Log(Default_Log_File(), Make_Log_Samples(60000, [](int h, int c) {
                                return static_cast<float>((h * (c + 1)) % 9000);
                            }));
             Main_Window().submnu_View_Log->trigger();
             ASSERT_TRUE(Run_Until([] { return frm_Log::Instance().isVisible(); }, 5000)) << script.Box_Texts();
             Look(QStringLiteral("log viewer"));
             frm_Log::Instance().Unload();
         }},
        {"Default Logging Path (P)",
         Part::Files,
         false,
         [&] {
             // The menu entry holds the program until its dialog closes, so the dialog is unloaded
             // from inside the look, once it has been measured.
             Look_While(
                 QStringLiteral("logging path"), [] { return frm_Log_Path::Instance().isVisible(); },
                 [] { Main_Window().submnu_Log_Path->trigger(); }, [] { frm_Log_Path::Instance().Unload(); });
         }},
        {"Key assignments (M)",
         Part::Files,
         false,
         [&] {
             Main_Window().submnu_Key->trigger();
             Look(QStringLiteral("keys"));
             frm_Menu::Instance().hide();
         }},
    };
    for (const Window_Case& window : windows) {
        // Entries of the other half belong to another test, and those that need an ECU are passed
        // over offline without a failure.
        if (window.Windows != GetParam().Windows || (window.Connected_Only && !Online()))
            continue;
        SCOPED_TRACE(window.Name);
        window.Visit();
        // A fatal failure inside a visit may leave its window or a transfer open, which would
        // spoil the looks that follow, so the test ends here and TearDown closes the windows.
        if (HasFatalFailure())
            return;
        // A message box during a visit means that the program complained about something. The
        // record is cleared after each entry, so a box is reported under the window it belongs to
        // and only once.
        EXPECT_TRUE(script.Boxes().empty()) << window.Name << ": " << script.Box_Texts();
        script.Clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, Every_Window_Test,
                         ::testing::ValuesIn([] {
                             // Two halves, connected and offline, on two screens make 8 tests, the
                             // first of them 1024x768_Connected_Screens.
                             std::vector<Mode> modes;
                             for (const Part windows : {Part::Screens, Part::Files})
                                 for (const bool online : {true, false})
                                     for (const QSize screen : {QSize(1024, 768), QSize(1280, 1024)})
                                         modes.push_back({screen, online, windows});
                             return modes;
                         }()),
                         Mode_Name);
