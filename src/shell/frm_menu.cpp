/*
 * Shows a fixed-size reference window of the program's keyboard keys, filled from three constant
 * tables. Group_Box turns a table into a two-column grid of labels, and Build_Content places the
 * grids once, when the single window object is made. The tables are display text: the one key
 * acted on here is Escape. Afterwards the object is just shown and hidden, with loaded_ recording
 * which state it is in. Show_Window raises that flag; Escape, the close button, a hide from
 * outside and the program's quit lead to Unload, which drops it.
 */
#include "shell/frm_menu.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "core/top_most.h"
#include "platform/picture_box.h"
#include "platform/vb_color.h"

namespace {

// Picks the colour of a key's name through Key_Color and nothing else, so Space can be listed as
// Cursor like the arrow keys.
enum class Key_Kind { Cursor, Letter, Function, Config };

struct Key_Row {
    const char* Key;
    const char* Description;
    Key_Kind Kind;
};

struct Key_Group {
    const char* Title;
    // An initializer_list does not own its rows. The arrays behind the groups below live as long
    // as those namespace-level constants; a copy of a shorter-lived Key_Group would be left
    // pointing at dead rows.
    std::initializer_list<Key_Row> Rows;
};

// Rows appear on screen in the order written here. With 23 entries this is the tallest group.
const Key_Group Map_Control_Keys = {
    "Map Control Keys",
    {
        {"Left -", "Move Active Load Site one Left", Key_Kind::Cursor},
        {"Right -", "Move Active Load Site one Right", Key_Kind::Cursor},
        {"Home -", "Move to First Active Load Site", Key_Kind::Cursor},
        {"End -", "Move to Last Active Load Site", Key_Kind::Cursor},
        {"PgUp -", "Next RPM Range", Key_Kind::Cursor},
        {"PgDown -", "Last RPM Range", Key_Kind::Cursor},
        {"Up -", "Small Increase", Key_Kind::Cursor},
        {"Down -", "Small Decrease", Key_Kind::Cursor},
        {"Ins -", "Large Increase", Key_Kind::Cursor},
        {"Del -", "Large Decrease", Key_Kind::Cursor},
        {"'I' -", "Switch Between Injection and Ignition", Key_Kind::Letter},
        {"'A' -", "On/Off All Ranges the Same Change", Key_Kind::Letter},
        {"'H' -", "On/Off Active Site History", Key_Kind::Letter},
        {"'1' -", "On/Off Auto Follow Load", Key_Kind::Letter},
        {"'R' or '2' -", "On/Off Auto Follow RPM", Key_Kind::Letter},
        {"'3' -", "On/Off Auto Ramp Graph", Key_Kind::Letter},
        {"'4' -", "On/Off Show Lambda Modification", Key_Kind::Letter},
        {"Space -", "On/Off Ramp Marker", Key_Kind::Cursor},
        {"'5' -", "Trig Chip Select", Key_Kind::Letter},
        {"'6' -", "Ignition Chip Select", Key_Kind::Letter},
        {"'7' -", "Fuel Chip Select", Key_Kind::Letter},
        {"'8' -", "Aux Chip Select", Key_Kind::Letter},
        {"'9' -", "Configuration and Setup", Key_Kind::Config},
    },
};

const Key_Group Map_Activation_Keys = {
    "Map Activation Keys",
    {
        {"'F6' -", "Fuel Correction maps", Key_Kind::Function},
        {"'F7' -", "Ignition Correction maps", Key_Kind::Function},
        {"'F8' -", "Gpo & Auxillary & Gearbox maps", Key_Kind::Function},
        {"'F9' -", "Data Logging View", Key_Kind::Function},
        {"'F11' -", " ", Key_Kind::Function},
        {"'F12' -", " ", Key_Kind::Function},
        {"'F' -", "Injection and Ignition map", Key_Kind::Letter},
    },
};

const Key_Group Other_Keys = {
    "Other Keys",
    {
        {"'F1' -", "Connect to ECU", Key_Kind::Function},
        {"'F2' -", "Disconnect from ECU", Key_Kind::Function},
        {"'F3' -", "load  a Map from Disk to ECU", Key_Kind::Function},
        {"'F4' -", "Save a Map from ECU to Disk", Key_Kind::Function},
        {"'M' -", "Show Key Assignment menu", Key_Kind::Letter},
        {"'L' -", "Activate and DeActivate Logging", Key_Kind::Letter},
        {"'S' -", "Show Logged Data", Key_Kind::Letter},
        {"'P' -", "Engine Data Panel", Key_Kind::Letter},
        {"'D' -", "Apply Config with out Closing", Key_Kind::Letter},
    },
};

const uint32_t Border_Grey = Vb_Rgb(64, 64, 64);
const uint32_t Strip_Green = Vb_Rgb(0, 128, 0);
const uint32_t Title_Dark_Blue = Vb_Rgb(0, 0, 128);
// Same value as Border_Grey, but this one colours text and that one the frame round the panel.
const uint32_t Description_Grey = Vb_Rgb(64, 64, 64);

uint32_t Key_Color(Key_Kind kind)
{
    switch (kind) {
    case Key_Kind::Cursor: return Vb_Rgb(128, 0, 0);   // dark red
    case Key_Kind::Letter: return Vb_Rgb(0, 0, 192);   // blue
    case Key_Kind::Function: return Vb_Rgb(0, 128, 0); // green
    case Key_Kind::Config: return Vb_Rgb(0, 128, 255); // bright blue
    }
    // Reached only by a value without a case above: a new Key_Kind would be drawn black until it
    // gets one.
    return Vb_Rgb(0, 0, 0);
}

// The default back is an invalid QColor and means no fill, so the parent's background shows
// through. A fill needs autoFillBackground as well as the palette colour, because a plain child
// widget does not paint its background otherwise.
void Set_Colors(QWidget* widget, uint32_t text, const QColor& back = QColor())
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, Vb_Color(text));
    if (back.isValid()) {
        palette.setColor(QPalette::Window, back);
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
}

QLabel* Text_Label(const QString& text, uint32_t colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(Vb_Font(QStringLiteral("Arial"), 9, true));
    label->setTextFormat(Qt::PlainText);
    Set_Colors(label, colour);
    return label;
}

QWidget* Group_Box(const Key_Group& group, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(1);

    QLabel* title = Text_Label(QString::fromUtf8(group.Title), Title_Dark_Blue, box);
    // font() returns a read-only reference, so the underline is set on a copy that is then handed
    // back.
    QFont underlined = title->font();
    underlined.setUnderline(true);
    title->setFont(underlined);
    grid->addWidget(title, 0, 0, 1, 2);

    // Row 0 holds the title across both columns, so a group of 7 entries fills rows 1 to 7.
    int row = 1;
    for (const Key_Row& entry : group.Rows) {
        QLabel* key = Text_Label(QString::fromUtf8(entry.Key), Key_Color(entry.Kind), box);
        key->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QLabel* description = Text_Label(QString::fromUtf8(entry.Description), Description_Grey, box);
        grid->addWidget(key, row, 0);
        grid->addWidget(description, row, 1);
        ++row;
    }
    // Spare width goes to the descriptions; the key names stay right-aligned close beside them.
    grid->setColumnStretch(1, 1);
    return box;
}

frm_Menu* the_window = nullptr; // created on first use, lives as long as the program

} // namespace

frm_Menu& frm_Menu::Instance()
{
    if (!the_window)
        the_window = new frm_Menu();
    return *the_window;
}

// Asks without creating: before the first Instance() call the pointer is null and the answer is
// false.
bool frm_Menu::Is_Loaded() { return the_window && the_window->loaded_; }

frm_Menu::frm_Menu() : QWidget(nullptr)
{
    setWindowTitle(QStringLiteral("Key Assignment Menu"));
    // A fixed border with a close button only.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // A window beside the main window, not one that keeps the program alive;
    // it goes with the program however that ends.
    setAttribute(Qt::WA_QuitOnClose, false);
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &frm_Menu::Unload);
    Build_Content();
    // Must follow Build_Content, since the size comes from the filled layouts. The child search
    // below likewise reaches just the widgets that exist by now.
    setFixedSize(sizeHint());

    // The labels never take the focus, but should a control ever get it, the
    // window still sees the key first.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void frm_Menu::Build_Content()
{
    // This grey stays visible in the 8-pixel margin alone, as the white panel covers the rest.
    Set_Colors(this, Description_Grey, Vb_Color(Border_Grey));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);

    auto* panel = new QWidget(this);
    Set_Colors(panel, Description_Grey, Qt::white);
    outer->addWidget(panel);

    auto* content = new QVBoxLayout(panel);
    content->setContentsMargins(0, 0, 0, 10);
    content->setSpacing(6);

    lbl_prog_title = Text_Label(QString(), Description_Grey, panel);
    lbl_prog_title->setContentsMargins(8, 4, 8, 0);
    content->addWidget(lbl_prog_title);

    QLabel* strip = Text_Label(QStringLiteral("Program functions assigned to certain Buttons on the keyboard."),
                               Vb_Rgb(255, 255, 255), panel);
    // Text_Label leaves the background unfilled, so this second call adds the green.
    Set_Colors(strip, Vb_Rgb(255, 255, 255), Vb_Color(Strip_Green));
    strip->setContentsMargins(8, 4, 8, 4);
    content->addWidget(strip);

    // The long group on the left, the two short ones above each other on the right.
    auto* columns = new QHBoxLayout();
    columns->setContentsMargins(10, 4, 10, 0);
    columns->setSpacing(24);
    columns->addWidget(Group_Box(Map_Control_Keys, panel), 0, Qt::AlignTop);
    auto* right = new QVBoxLayout();
    right->setSpacing(14);
    right->addWidget(Group_Box(Map_Activation_Keys, panel));
    right->addWidget(Group_Box(Other_Keys, panel));
    // The right column has 16 entries and 2 titles against 23 and 1 on the left. The stretch takes
    // the height left over, so the two groups keep their 14-pixel gap.
    right->addStretch(1);
    columns->addLayout(right);
    content->addLayout(columns);
}

void frm_Menu::Show_Window()
{
    // While loaded, a further call skips the set-up and just brings the window to the front.
    if (!loaded_) {
        Set_Top_Most(this);
        lbl_prog_title->setText(QStringLiteral("Zelt(Version 1.0)"));
        loaded_ = true;
    }
    show();
    raise();
    activateWindow();
}

void frm_Menu::Unload()
{
    if (!loaded_)
        return;
    // Cleared before hide(), because hide() sends a hideEvent that calls Unload again. On Escape
    // that inner call finds loaded_ false and returns at once; with the flag still set it would
    // change the layer in the middle of the outer hide.
    loaded_ = false;
    hide();
    // Hidden first: changing the layer of a shown window would show it again.
    Set_Not_Top_Most(this);
}

// Returns true when the key was used up. Both callers pass on what it refuses.
bool frm_Menu::Key_Down(int key)
{
    if (key != Qt::Key_Escape)
        return false;
    Unload();
    return true;
}

bool frm_Menu::eventFilter(QObject* watched, QEvent* event)
{
    // True for Escape stops the event here; false lets it go on to the child as usual.
    if (event->type() == QEvent::KeyPress)
        return Key_Down(static_cast<QKeyEvent*>(event)->key());
    return QWidget::eventFilter(watched, event);
}

void frm_Menu::keyPressEvent(QKeyEvent* event)
{
    if (!Key_Down(event->key()))
        QWidget::keyPressEvent(event);
}

void frm_Menu::closeEvent(QCloseEvent* event)
{
    // The title bar's close button unloads the window; the object stays.
    event->ignore();
    // An accepted close would have Qt hide the window; ignored, the hiding is left to Unload,
    // which also resets the layer.
    Unload();
}

// A spontaneous hide comes from the window system, for example on minimising, and leaves the
// window loaded.
void frm_Menu::hideEvent(QHideEvent* event)
{
    // Hidden by the program from outside: that is an unload as well.
    if (!event->spontaneous())
        Unload();
    QWidget::hideEvent(event);
}
