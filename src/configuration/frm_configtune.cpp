// The configuration screen's window: its controls, load, keys, links and
// leaving without applying.
#include "configuration/frm_configtune.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>

#include "controls/key_cust.h"
#include "controls/key_desc.h"
#include "controls/key_lambda.h"
#include "core/broadcasts.h"
#include "core/link_table.h"
#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "platform/dialogs.h"
#include "platform/picture_box.h"
#include "platform/screen_pace.h"
#include "platform/vb_color.h"
#include "platform/vb_timer.h"

namespace {

int Px(double twips) { return static_cast<int>(Twips_To_Pixels(twips)); }

QLabel* Make_Label(QWidget* parent, const QString& text, int left, int top, int width, double points, bool bold,
                   Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* label = new QLabel(text, parent);
    label->setFont(Vb_Font(QStringLiteral("Arial"), points, bold));
    label->setAlignment(alignment);
    label->setGeometry(Px(left), Px(top), Px(width), label->sizeHint().height());
    return label;
}

} // namespace

frm_Configtune& frm_Configtune::Instance()
{
    static frm_Configtune* window = new frm_Configtune(); // lives as long as the program
    return *window;
}

frm_Configtune::frm_Configtune() : Program_Window(QStringLiteral(" Setup Z"))
{
    // The inner area: tall enough for the buttons below the tabs to show whole.
    setFixedSize(Px(12780), Px(7890));
    Make_Label(this, QStringLiteral(" Setup"), 600, 120, 3000, 8.25, true);
    lbl_prog_title = Make_Label(this, QString(), 11280, 120, 1500, 6.75, false);

    // The progress area lies on the window itself, uncovered while Apply writes.
    Label107 = Make_Label(this, QStringLiteral("Applying changes to Engine Control Unit..."), 2580, 3833, 6735, 8.25,
                          false);
    lbl_Pro_Val = Make_Label(this, QString(), 2580, 4223, 6735, 9.75, true, Qt::AlignCenter);
    Pro = new Picture_Box(this);
    Pro->setGeometry(Px(2580), Px(4523), Px(6735), Px(345));
    lbl_Setting = Make_Label(this, QString(), 2580, 4890, 6735, 8.25, true, Qt::AlignCenter);

    pic_Back = new QWidget(this);
    pic_Back->setAutoFillBackground(true);
    QPalette back = pic_Back->palette();
    back.setColor(QPalette::Window, Vb_Color(0x400000));
    pic_Back->setPalette(back);
    pic_Back->hide();

    SSTab = new QTabWidget(pic_Back);
    SSTab->setGeometry(Px(240), 0, Px(12375), Px(6855));
    SSTab->hide();
    connect(SSTab, &QTabWidget::currentChanged, this, [this](int index) {
        if (!switching_tabs_)
            Tab_Switch(index);
    });

    com_Apply = new QPushButton(QStringLiteral("&Apply"), pic_Back);
    com_Apply->setFont(Vb_Font(QStringLiteral("Arial"), 8.25, true));
    com_Apply->setStyleSheet(QStringLiteral("background-color: %1").arg(Vb_Color(0xFFC0C0).name()));
    com_Apply->setGeometry(Px(10200), Px(6960), Px(1455), Px(375));
    connect(com_Apply, &QPushButton::clicked, this, [this] {
        if (Apply_Config())
            Unload();
    });
    com_Close = new QPushButton(QStringLiteral("&Cancel"), pic_Back);
    com_Close->setGeometry(Px(11760), Px(6960), Px(855), Px(375));
    connect(com_Close, &QPushButton::clicked, this, [this] { Cancel(); });

    tmr_keylock = new Vb_Timer(this);
    tmr_keylock->Set_Interval(1000);
    connect(tmr_keylock, &Vb_Timer::Timer, this, [this] { tmr_keylock->Set_Enabled(false); });
    Watch_Keys(this);
}

// Ctrl+Tab and Ctrl+Shift+Tab change tabs, as in any tabbed dialog. The
// work area takes them for its child windows before any widget sees them, so
// this looks at the application's keys, and only at those for the screen.
class frm_Configtune::Tab_Keys : public QObject {
public:
    explicit Tab_Keys(frm_Configtune* screen) : QObject(screen), screen_(screen) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab_key = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        auto* widget = static_cast<QWidget*>(watched);
        if (!tab_key || !(key->modifiers() & Qt::ControlModifier)
            || (widget != screen_ && !screen_->isAncestorOf(widget)))
            return false;
        screen_->Step_Tab(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
        return true;
    }

private:
    frm_Configtune* screen_;
};

void frm_Configtune::On_Load()
{
    // Installed last, so it sees the keys before the work area does.
    if (!tab_keys_)
        tab_keys_ = new Tab_Keys(this);
    qApp->installEventFilter(tab_keys_);
    applied_ = false;
    close_after_write_ = false;
    chip_read_.fill(false);
    Config_Half_Range = false;
    Last_Progress_Percent = 0;
    // Until the first read, leaving puts back what the values are now.
    Snapshot = Save_Settings_Snapshot();
    // A new opening shows nothing of the last one's writing.
    lbl_Pro_Val->clear();
    lbl_Setting->clear();
    lbl_prog_title->setText(QStringLiteral("Zelt(Version 1.0)"));
    lbl_prog_title->adjustSize();
    Build_Tabs();
    Fix_Frame_Border();

    // The user sees the dark back and the buttons while the items load.
    pic_Back->setGeometry(0, Px(480), width(), height() - Px(480));
    pic_Back->show();
    SSTab->hide();
    Frame_Widget()->show();
    show();
    Repaint_Now(this);

    if (!Read_Fuel_Chip()) {
        if (Is_Loaded())
            Unload();
        return;
    }
    Snapshot = Save_Settings_Snapshot();
    SSTab->show();
    Focus_Editor(QStringLiteral("key_Cylinders"));
}

void frm_Configtune::On_Unload()
{
    qApp->removeEventFilter(tab_keys_);
    tmr_keylock->Set_Enabled(false);
    // Every way out but a successful Apply leaves the configuration as it was.
    if (!applied_) {
        Restore_Settings_Snapshot(Snapshot);
        Send_Config_Reset();
    }
    Drop_Tabs();
}

void frm_Configtune::closeEvent(QCloseEvent* event)
{
    event->ignore();
    Cancel();
}

void frm_Configtune::Cancel()
{
    // A write under way ends first: it must not run on after the unload.
    if (writing_) {
        close_after_write_ = true;
        return;
    }
    Unload();
}

void frm_Configtune::Activate_Screen()
{
    com_Apply->setEnabled(true);
    com_Close->setEnabled(true);
    update();
    Stopped = false;
}

void frm_Configtune::Pause_Screen()
{
    com_Apply->setEnabled(false);
    com_Close->setEnabled(false);
    Stopped = true;
}

void frm_Configtune::Process_Link_Data()
{
    const int slot = Get_Current_Link();
    if (slot < 0 || slot >= Link_Slot_Count)
        return;
    // A copy: acting may take and release links of its own.
    const Link_Entry link = Link_Table[static_cast<size_t>(slot)];
    if (link.Link_Source == QLatin1String("Main")) {
        Clear_Link(slot);
        Frame_Widget()->raise();
        return;
    }
    if (link.Link_Source != QLatin1String("Auto"))
        return;
    // Broadcasts are released by their sender.
    if (link.Link_Command == QLatin1String("Close"))
        Cancel();
    else if (link.Link_Command == QLatin1String("Pause"))
        Pause_Screen();
    else if (link.Link_Command == QLatin1String("Run"))
        Activate_Screen();
}

void frm_Configtune::Watch_Keys(QWidget* widget)
{
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool frm_Configtune::eventFilter(QObject* watched, QEvent* event)
{
    // The screen sees its keys before any editor does.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress && widget && (widget == this || isAncestorOf(widget))) {
        if (Key(*static_cast<QKeyEvent*>(event)))
            return true;
    }
    return Program_Window::eventFilter(watched, event);
}

void frm_Configtune::Step_Tab(bool back)
{
    if (writing_ || !SSTab || SSTab->count() == 0 || !SSTab->isVisible())
        return;
    const int count = SSTab->count();
    SSTab->setCurrentIndex((SSTab->currentIndex() + (back ? count - 1 : 1)) % count);
}

void frm_Configtune::Mdi_Activated(QMdiSubWindow* window)
{
    if (Is_Loaded() && window && static_cast<QWidget*>(window) == Frame_Widget())
        Activate_Screen();
}

bool frm_Configtune::Key(const QKeyEvent& key)
{
    if (writing_) {
        // Nothing starts while a write runs: the key is refused, and told.
        if (!key.isAutoRepeat())
            Beep();
        return true;
    }
    switch (key.key()) {
    case Qt::Key_Escape: Cancel(); return true;
    case Qt::Key_D: Quick_Write(); return true;
    default: return false;
    }
}

// --- What the item rules ask of the screen.

int frm_Configtune::Chip_Code() const { return Live_Frame.Chip_Code; }

int frm_Configtune::Switch_Inputs() const { return Live_Frame.Switch_Inputs; }

QString frm_Configtune::Model_Name() const { return Connection.Ecu_Model_Name; }

QLabel* frm_Configtune::Label(const QString& name) const
{
    const auto found = labels_.find(name);
    return found == labels_.end() ? nullptr : found->second;
}

void frm_Configtune::Set_Label_Text(const QString& label, const QString& text)
{
    if (QLabel* found = Label(label))
        found->setText(text);
}
