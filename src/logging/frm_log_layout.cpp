// The log viewer's controls: the heading, the left panel with the channel
// list, legend and command buttons, and the graph area.
#include <algorithm>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>

#include "controls/cnt_scroll.h"
#include "core/picture_store.h"
#include "logging/frm_log.h"
#include "logging/log_command_button.h"
#include "logging/log_graph_view.h"
#include "platform/clock.h"
#include "platform/fitted_text.h"
#include "platform/picture_box.h"
#include "platform/vb_color.h"

namespace {

// The inner area. Taller than the designed window, so the list, the fifteen
// legend rows and the buttons show whole in this system's fonts.
constexpr int Window_Width = 794;
// The panel is 500 - 30 = 470 high and its last line of text ends at 456 + 14 = 470, so a smaller
// height cuts that line off.
constexpr int Window_Height = 500;
constexpr int Heading_Height = 30;
constexpr int Panel_Width = 256;

// The graph picture: 451 x 319 pixels, so 450 x 318 steps to draw on.
constexpr int Graph_Left = 70;
constexpr int Graph_Top = 52;
// The picture's 451 pixels start at 70 and end at 521, while the grey area is 794 - 256 - 12 = 526
// wide. Widening the graph by more than five pixels needs a wider window as well.
constexpr int Graph_Width = 450;
constexpr int Graph_Height = 318;

const QColor Panel_Grey(192, 192, 192);

// The parent owns the label, so callers that never touch the text again may drop the returned
// pointer.
QLabel* Make_Label(QWidget* parent, const QString& text, QRect geometry, double points = 8.25, bool bold = false,
                   Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* label = new QLabel(text, parent);
    label->setFont(Vb_Font(QStringLiteral("Arial"), points, bold));
    label->setAlignment(alignment);
    label->setGeometry(geometry);
    return label;
}

void Fill(QWidget* widget, const QColor& colour)
{
    // A child widget does not normally paint its own background; without this flag the parent's
    // colour would show through and the palette change would have no effect.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

// Changes only the text role and starts from the widget's current palette, so it can be combined
// with Fill in either order without undoing it.
void Set_Text_Colour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// The legend swatches' fixed colours: the k-th checked channel is drawn in
// swatch k's colour, whatever its channel number.
constexpr std::array<uint32_t, Log_Channel_Count> Swatch_Rgb = {
    0x404040, 0x00C0C0, 0x8080FF, 0xFF0000, 0x008000, 0xC0C000, 0xFF8000, 0x804040,
    0x0000FF, 0x00FF00, 0x808080, 0xFF00FF, 0x800080, 0x800000, 0xFFFF00};

} // namespace

// An index outside the table gives black instead of reading past its end. The entries carry no
// alpha, which fromRgb ignores, so the colours come out opaque.
QColor Log_Swatch_Colour(int k)
{
    if (k < 0 || k >= Log_Channel_Count)
        return Qt::black;
    return QColor::fromRgb(Swatch_Rgb[static_cast<size_t>(k)]);
}

// The window is built on the first call, so that call must come after the application object
// exists, as Qt requires for widgets.
frm_Log& frm_Log::Instance()
{
    static frm_Log* window = new frm_Log(); // lives as long as the program
    return *window;
}

// The builders run first because they create the controls and fill the member pointers that the
// later steps use. The event filter goes on last: findChildren returns only what exists at that
// moment, so a control added to the window afterwards needs the filter installed separately.
frm_Log::frm_Log() : Program_Window(QStringLiteral("View Logged Data"))
{
    setFixedSize(Window_Width, Window_Height);
    Fill(this, Qt::white);
    Build_Heading();
    Build_Control_Panel();
    Build_Graph_Area();
    Connect_Buttons();
    // The window sees every key first: Esc closes it from any control.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    installEventFilter(this);
}

// The same order as the buttons stand in the panel, left to right.
std::array<Log_Command_Button*, 6> frm_Log::Command_Buttons() const
{
    return {pic_Cursor, pic_ZoomIn, pic_ZoomOut, Pic_Load, pic_Save, pic_Go};
}

void frm_Log::Build_Heading()
{
    Make_Label(this, QStringLiteral("View Logged Data"), QRect(8, 4, 300, 22), 9.75, true);
    lbl_prog_title = Make_Label(this, QString(), QRect(Window_Width - 150, 6, 140, 18), 6.75);
}

void frm_Log::Build_Control_Panel()
{
    pic_Control = new QWidget(this);
    pic_Control->setGeometry(4, Heading_Height, Panel_Width, Window_Height - Heading_Height);
    Fill(pic_Control, Qt::white);
    // The panel takes the focus by a click but is left out of the Tab order.
    pic_Control->setFocusPolicy(Qt::ClickFocus);
    // Children made below become visible together with the panel, except those that are hidden
    // explicitly.
    pic_Control->hide();

    const int w = Panel_Width - 8;
    Make_Label(pic_Control, QStringLiteral("Graph Selection to View"), QRect(4, 0, w, 16), 8.25, true);
    Make_Label(pic_Control, QStringLiteral("Select the graphs you want to View."), QRect(4, 16, w, 16));
    lst_Graph = new QListWidget(pic_Control);
    lst_Graph->setGeometry(4, 33, w, 120);
    lst_Graph->setFont(Vb_Font(QStringLiteral("Arial"), 8.25, true));
    lst_Graph->setStyleSheet(QStringLiteral("QListWidget { background-color: rgb(192, 192, 192); }"));
    // Qt sends itemChanged for changes made by code as well as by the user, so filling or ticking
    // the list in code also runs List_Click unless the list's signals are blocked. The changed
    // item is not passed on: any change is treated alike.
    connect(lst_Graph, &QListWidget::itemChanged, this, [this] { List_Click(); });

    Make_Label(pic_Control, QStringLiteral("Data Legend and Values"), QRect(4, 158, w, 16), 8.25, true);
    constexpr int Legend_Top = 176;
    // Fifteen rows of 13 pixels from 176 put the time row at 371 and its end at 384, just above
    // the button heading at 392. A taller row would run into that heading.
    constexpr int Row = 13;
    for (int k = 0; k < Log_Channel_Count; ++k) {
        const int y = Legend_Top + Row * k;
        // A reference to the array's slot, so the assignment below fills the member itself.
        auto& swatch = lbl_Data_Color[static_cast<size_t>(k)];
        swatch = new QLabel(pic_Control);
        swatch->setGeometry(6, y + 2, 10, Row - 4);
        swatch->setFrameShape(QFrame::Box);
        Fill(swatch, Log_Swatch_Colour(k));
        lbl_Data[static_cast<size_t>(k)] = Make_Label(pic_Control, QString(), QRect(20, y, 134, Row), 8.25);
        // The value column starts at 156 and is 248 - 152 = 96 wide, ending at 252, level with the
        // list's right edge.
        lbl_Data_Value[static_cast<size_t>(k)] = Make_Label(pic_Control, QString(), QRect(156, y, w - 152, Row), 8.25,
                                                            true);
    }
    const int time_y = Legend_Top + Row * Log_Channel_Count;
    lbl_Time_Data = Make_Label(pic_Control, QStringLiteral("Data Point Time"), QRect(20, time_y, 134, Row), 8.25);
    lbl_Time_Value = Make_Label(pic_Control, QString(), QRect(156, time_y, w - 152, Row), 8.25, true);
    // Comes after the loop and the time row, when all the legend's labels have been made.
    Hide_Legend();

    Make_Label(pic_Control, QStringLiteral("Command buttons"), QRect(4, 392, w, 16), 8.25, true);
    // One row per button. Button is the address of the member pointer that the loop fills, so
    // creating a button and storing it cannot get out of step.
    struct Button_Text {
        Log_Command Command;
        const char* Caption;
        const char* Tip;
        Log_Command_Button** Button;
    };
    const std::array<Button_Text, 6> buttons = {{
        {Log_Command::Pointer, "Pointer", "Read Cursor", &pic_Cursor},
        {Log_Command::Zoom_In, "Zoom+", "Zoom In", &pic_ZoomIn},
        {Log_Command::Zoom_Out, "Zoom-", "Zoom Out", &pic_ZoomOut},
        {Log_Command::Load, "Load", "Load Logged Data", &Pic_Load},
        {Log_Command::Save, "Save", "Save Logged Data", &pic_Save},
        {Log_Command::Draw, "Draw", "Draw or Refresh", &pic_Go},
    }};
    constexpr int Pitch = 40;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const int x = 8 + Pitch * static_cast<int>(i);
        auto* button = new Log_Command_Button(buttons[i].Command, QString::fromLatin1(buttons[i].Tip), pic_Control);
        // Centres a 32-pixel button over its caption: the offset is (40 - 32) / 2 - 4 = 0, so the
        // button starts at x, and both it and the 40-pixel caption starting at x - 4 are centred
        // on x + 16. The sixth button has x = 8 + 40 * 5 = 208, and its caption ends at 244,
        // inside the panel.
        button->move(x + (Pitch - 32) / 2 - 4, 410);
        *buttons[i].Button = button;
        Make_Label(pic_Control, QString::fromLatin1(buttons[i].Caption), QRect(x - 4, 443, Pitch, 13), 8.25, false,
                   Qt::AlignCenter);
    }
    Make_Label(pic_Control, QStringLiteral("Select a command button to perform an action."), QRect(4, 456, w, 14),
               8.25);
}

void frm_Log::Build_Graph_Area()
{
    pic_Graph_Back = new QWidget(this);
    pic_Graph_Back->setGeometry(4 + Panel_Width + 4, Heading_Height, Window_Width - Panel_Width - 12,
                                Window_Height - Heading_Height - 4);
    Fill(pic_Graph_Back, Panel_Grey);
    pic_Graph_Back->hide();
    const int area_width = pic_Graph_Back->width();

    Make_Label(pic_Graph_Back,
               QStringLiteral("Graphical Display of Realtime logged Sensor Data from the Control Unit."),
               QRect(6, 2, area_width - 12, 20), 8.25, true);
    pic_Title = Make_Label(pic_Graph_Back, QString(), QRect(6, 26, area_width - 12, 20), 8.25, true, Qt::AlignCenter);
    Fill(pic_Title, QColor(0, 0, 255));
    Set_Text_Colour(pic_Title, Qt::white);

    for (int i = 0; i < Value_Axis_Label_Count; ++i) {
        // Counts upwards from the bottom of the graph: label 0 sits at row 318, label 4 at 318 -
        // 159 = 159, and an eighth step reaches row 0. Multiplying before dividing keeps the
        // rounding below one pixel; the 7 taken off below centres the 14-pixel label on its row.
        const int row = Graph_Height - Graph_Height * i / 8;
        lbl_Val[static_cast<size_t>(i)] = Make_Label(pic_Graph_Back, QString(), QRect(0, Graph_Top + row - 7, 60, 14),
                                                     8.25, false, Qt::AlignRight | Qt::AlignVCenter);
    }
    img_left = new QLabel(pic_Graph_Back);
    img_left->setGeometry(61, Graph_Top, 6, Graph_Height + 1);
    img_left->setScaledContents(true);

    // Made before Pic_Graph so that it lies underneath it. It is four pixels larger each way than
    // the 451 x 319 picture and starts two pixels further out, so only a two-pixel rim shows; the
    // rim's colour tells whether the graph has the focus.
    lbl_Graph_Focus = new QWidget(pic_Graph_Back);
    lbl_Graph_Focus->setGeometry(Graph_Left - 2, Graph_Top - 2, Graph_Width + 5, Graph_Height + 5);
    Fill(lbl_Graph_Focus, QColor(128, 128, 128));
    Pic_Graph = new Log_Graph_View(pic_Graph_Back, Graph_Width, Graph_Height);
    Pic_Graph->move(Graph_Left, Graph_Top);
    // Takes the size in pixels, one more each way than the steps handed to the view.
    // Show_Cursor_Values traces with this size, so it has to agree with the picture.
    graph_size_ = Graph_Size_Of(Graph_Width + 1, Graph_Height + 1);

    // A child of the graph itself, so it lies over the drawing and its position counts from the
    // graph's corner.
    lbl_Draw_Button = Make_Label(Pic_Graph, QStringLiteral("Press the Draw Button to Display Selection."),
                                 QRect(0, Graph_Height / 2 - 10, Graph_Width + 1, 20), 9.75, true, Qt::AlignCenter);
    lbl_Draw_Button->hide();

    // Each time label keeps to its own share of the axis, so neighbours never
    // run together; the last, at the graph's right edge, has less room and
    // draws its time smaller where it must.
    const int half_share = Graph_Width / 7 / 2;
    // Here half_share is 450 / 7 / 2 = 32. Label 0 is centred on 70 and spans 38 to 102; label 1
    // is centred on 134 and starts at 102, where its neighbour ends. Label 7 is centred on 520,
    // and its right side is cut from 552 to the area's 526, which leaves it 38 pixels.
    for (int i = 0; i < Time_Axis_Label_Count; ++i) {
        const int centre = Graph_Left + Graph_Width * i / 7;
        const int left = std::max(centre - half_share, 0);
        const int right = std::min(centre + half_share, area_width);
        Qt::Alignment alignment = Qt::AlignCenter;
        // The cut makes the last label lopsided, so centred text would no longer stand under its
        // point; it is set against the right edge instead.
        if (i == Time_Axis_Label_Count - 1)
            alignment = Qt::AlignRight | Qt::AlignVCenter;
        QLabel* label = Make_Label(pic_Graph_Back, QString(), QRect(left, Graph_Top + Graph_Height + 4, right - left, 14),
                                   8.25, false, alignment);
        Set_Fitted_Font_Size(label, 8.25);
        lbl_Time[static_cast<size_t>(i)] = label;
    }
    Scroll = new cnt_Scroll(pic_Graph_Back);
    Scroll->setGeometry(Graph_Left, Graph_Top + Graph_Height + 22, Graph_Width + 1, 17);
    lbl_Footer = Make_Label(pic_Graph_Back, QString(), QRect(6, Graph_Top + Graph_Height + 44, area_width - 12, 16),
                            8.25, true);

    connect(Pic_Graph, &Log_Graph_View::Mouse_Down, this, [this](double x) { Graph_Mouse_Down(x); });
    connect(Pic_Graph, &Log_Graph_View::Mouse_Move, this, [this](double x) { Graph_Mouse_Move(x); });
    connect(Pic_Graph, &Log_Graph_View::Mouse_Up, this, [this](double x) { Graph_Mouse_Up(x); });
    connect(Pic_Graph, &Log_Graph_View::Key_Down, this, [this](int key) { Graph_Key_Down(key); });
    connect(Pic_Graph, &Log_Graph_View::Focus_Changed, this, [this](bool has_focus) {
        Fill(lbl_Graph_Focus, has_focus ? QColor(128, 128, 255) : QColor(128, 128, 128));
    });
    connect(Scroll, &cnt_Scroll::Change, this, [this] { Scroll_Change(); });
}

// Sees the events of the window and of the children that existed at construction. The type is
// tested before the cast, which is valid only for key events. Returning true ends the handling of
// Esc here, so the focused control does not act on it too; everything else goes to the base class.
bool frm_Log::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Unload();
        // Lets the events queued by the closing run before the pause.
        Yield_Events();
        Sleep_Ms(100);
        return true;
    }
    return Program_Window::eventFilter(watched, event);
}
