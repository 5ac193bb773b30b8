#include "map_screens/bar_map_screen.h"

#include <algorithm>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

#include "core/picture_store.h"
#include "core/shell_services.h"
#include "ecu/ecu_commands.h"
#include "ecu/ecu_frame.h"
#include "ecu/serial_link.h"
#include "map_screens/tuner_pages.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/screen_pace.h"
#include "platform/tall_picture_label.h"

namespace {

constexpr int Bar_Height = 330;
constexpr int Mark_Width = 17;
constexpr int Mark_Height = 5;
constexpr int Marker_Width = 7;
constexpr int Mark_Below_Top = 5;

const QPixmap& Picture_Pixmap(Bar_Graph::Picture picture)
{
    static const QPixmap normal = QPixmap::fromImage(Stored_Picture(Picture_Id::pic_Norm));
    static const QPixmap cursor = QPixmap::fromImage(Stored_Picture(Picture_Id::pic_Sel));
    static const QPixmap live = QPixmap::fromImage(Stored_Picture(Picture_Id::pic_Engine));
    switch (picture) {
    case Bar_Graph::Picture::Cursor: return cursor;
    case Bar_Graph::Picture::Live: return live;
    case Bar_Graph::Picture::Normal: break;
    }
    return normal;
}

// A bar: its picture stretched over it, as a label with scaled contents
// draws it, but stretched once for each picture and size instead of at every
// paint after the picture changed (the cursor and the live column move the
// pictures from bar to bar all the time).
class Bar_Label : public QLabel {
public:
    explicit Bar_Label(QWidget* parent) : QLabel(parent) {}

    void Show_Picture(Bar_Graph::Picture picture)
    {
        if (picture == picture_)
            return;
        picture_ = picture;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QRect area = contentsRect();
        const qreal ratio = devicePixelRatioF();
        const QSize size = area.size() * ratio;
        if (size.isEmpty())
            return;
        const QString key = QStringLiteral("bar %1 %2 %3 %4")
                                .arg(static_cast<int>(picture_))
                                .arg(size.width())
                                .arg(size.height())
                                .arg(ratio);
        QPixmap stretched;
        if (!QPixmapCache::find(key, &stretched)) {
            stretched = QPixmap::fromImage(
                Picture_Pixmap(picture_).toImage().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            stretched.setDevicePixelRatio(ratio);
            QPixmapCache::insert(key, stretched);
        }
        QPainter painter(this);
        painter.drawPixmap(area.topLeft(), stretched);
    }

private:
    Bar_Graph::Picture picture_ = Bar_Graph::Picture::Normal;
};

} // namespace

Bar_Map_Screen::Bar_Map_Screen(const QString& caption, const Screen_Rules& rules)
    : Program_Window(caption), rules_(rules)
{
    setFocusPolicy(Qt::StrongFocus);
    Frame_Drawing = new Paced_Work(this, [this] { Draw_Newest_Frame(); });
    Pic_Alles = new QWidget(this);

    Bar_Graph::Rules graph_rules;
    graph_rules.Bar_Count = rules.Bar_Count;
    Graph.Set_Rules(graph_rules);
    Bar_Graph::Host graph_host;
    graph_host.Set_Picture = [this](int bar, Bar_Graph::Picture picture) { Set_Bar_Picture(bar, picture); };
    graph_host.Place_Live_Marker = [this](int bar) { Place_Live_Marker(bar); };
    Graph.Set_Host(graph_host);

    Cell_Stepper::Host stepper_host;
    stepper_host.Still_Loaded = [this] { return Is_Loaded(); };
    if (rules.Step_Wait)
        stepper_host.After_Step = [](bool) { Wait_For_Bytes(0); };
    Stepper.Set_Host(stepper_host);

    Ramp_Engine::Rules ramp_rules;
    ramp_rules.Mark_Count = rules.Bar_Count;
    ramp_rules.Hold_Within_1_254 = false;
    ramp_rules.Skip_Half_Start = false;
    ramp_rules.Two_Halves = false;
    Ramp.Set_Rules(ramp_rules);
    Ramp_Engine::Host ramp_host;
    ramp_host.Still_Loaded = [this] { return Is_Loaded(); };
    ramp_host.Last_Run_Cell = [this](int) { return Stepper.End_Cell(); };
    ramp_host.Window = this;
    Ramp.Set_Host(ramp_host);
}

// ---- the graph's controls

void Bar_Map_Screen::Build_Graph(QWidget* graph, int baseline, int pitch, int bar_width, int last_bar_width)
{
    Pic_Graph = graph;
    const int count = rules_.Bar_Count;
    Bar.assign(static_cast<size_t>(count + 1), nullptr);
    Ramp_Mark.assign(static_cast<size_t>(count + 1), nullptr);
    pictures_.assign(static_cast<size_t>(count + 1), Bar_Graph::Picture::Normal);
    for (int i = 1; i <= count; ++i) {
        auto* bar = new Bar_Label(graph);
        const int width = i == count ? last_bar_width : bar_width;
        bar->setGeometry(pitch * (i - 1), baseline, width, Bar_Height);
        Bar[static_cast<size_t>(i)] = bar;
    }
    for (int i = 1; i <= count; ++i) {
        auto* mark = new QFrame(graph);
        mark->setFrameShape(QFrame::NoFrame);
        mark->setAutoFillBackground(true);
        QPalette palette = mark->palette();
        palette.setColor(QPalette::Window, QColor(0, 192, 0));
        mark->setPalette(palette);
        mark->resize(Mark_Width, Mark_Height);
        mark->hide();
        Ramp_Mark[static_cast<size_t>(i)] = mark;
    }
    Y_0 = new QFrame(graph);
    Y_0->setFrameShape(QFrame::HLine);
    Y_0->setGeometry(0, baseline, graph->width(), 1);
    Engine_Bar = new Tall_Picture_Label(graph);
    Engine_Bar->setScaledContents(true);
    Engine_Bar->setPixmap(QPixmap::fromImage(Stored_Picture(Picture_Id::pic_engine_bar)));
    Engine_Bar->setGeometry(0, 0, Marker_Width, graph->height());
    Engine_Bar->raise();
    Graph.Set_Baseline(baseline);
    Graph.Forget();
}

bool Bar_Map_Screen::Place_Bar(int bar, int top, int height, int mark_top)
{
    if (!Graph.Is_Bar(bar) || static_cast<size_t>(bar) >= Bar.size())
        return false;
    QLabel* label = Bar[static_cast<size_t>(bar)];
    if (label->y() == top && label->height() == height)
        return false;
    label->setGeometry(label->x(), top, label->width(), height);
    if (!Ramp_Mark[static_cast<size_t>(bar)]->isHidden())
        Centre_Mark(bar, mark_top);
    return true;
}

void Bar_Map_Screen::Centre_Mark(int Mark_Index, int top)
{
    QLabel* bar = Bar[static_cast<size_t>(Mark_Index)];
    QFrame* mark = Ramp_Mark[static_cast<size_t>(Mark_Index)];
    const int left = bar->x() + (bar->width() - mark->width()) / 2;
    if (mark->x() != left || mark->y() != top)
        mark->move(left, top);
}

void Bar_Map_Screen::Place_Live_Marker(int bar)
{
    if (!Engine_Bar)
        return;
    if (!Graph.Is_Bar(bar) || static_cast<size_t>(bar) >= Bar.size()) {
        Engine_Bar->hide(); // the live column has no bar on this screen
        return;
    }
    const QLabel* column = Bar[static_cast<size_t>(bar)];
    const int left = column->x() + (column->width() - Engine_Bar->width()) / 2;
    // It follows the live column on every frame: moved at the screen's pace.
    Move_Paced(Engine_Bar, QPoint(left, Engine_Bar->y()));
    if (Engine_Bar->isHidden())
        Engine_Bar->show();
}

void Bar_Map_Screen::Set_Bar_Picture(int bar, Bar_Graph::Picture picture)
{
    if (bar < 1 || static_cast<size_t>(bar) >= Bar.size())
        return;
    if (pictures_[static_cast<size_t>(bar)] == picture)
        return;
    pictures_[static_cast<size_t>(bar)] = picture;
    static_cast<Bar_Label*>(Bar[static_cast<size_t>(bar)])->Show_Picture(picture);
}

Bar_Graph::Picture Bar_Map_Screen::Bar_Picture(int bar) const
{
    if (bar < 1 || static_cast<size_t>(bar) >= pictures_.size())
        return Bar_Graph::Picture::Normal;
    return pictures_[static_cast<size_t>(bar)];
}

void Bar_Map_Screen::Reset_Bar_Pictures()
{
    for (int i = 1; i < static_cast<int>(Bar.size()); ++i)
        Set_Bar_Picture(i, Bar_Graph::Picture::Normal);
    if (Engine_Bar)
        Engine_Bar->setPixmap(QPixmap::fromImage(Stored_Picture(Picture_Id::pic_engine_bar)));
}

// ---- ramp marks

int Bar_Map_Screen::Mark_Top(int Mark_Index) const
{
    return Bar[static_cast<size_t>(Mark_Index)]->y() + Mark_Below_Top;
}

void Bar_Map_Screen::Set_Ramp_Mark(int Mark_Index, bool Hide)
{
    if (Mark_Index < 1 || static_cast<size_t>(Mark_Index) >= Ramp_Mark.size())
        return;
    QFrame* mark = Ramp_Mark[static_cast<size_t>(Mark_Index)];
    Ramp.Set_Mark(Mark_Index, !Hide);
    if (Hide) {
        mark->hide();
        return;
    }
    Centre_Mark(Mark_Index, Mark_Top(Mark_Index));
    mark->show();
    mark->raise();
    if (Engine_Bar)
        Engine_Bar->raise();
}

void Bar_Map_Screen::Toggle_Ramp_Mark(int Mark_Index)
{
    if (rules_.Fold_Mark_Index && Mark_Index > rules_.Bar_Count)
        Mark_Index -= rules_.Bar_Count;
    if (Mark_Index < 1 || Mark_Index > rules_.Bar_Count)
        return; // the cursor stands on no bar of this screen
    Set_Ramp_Mark(Mark_Index, Ramp.Mark(Mark_Index));
}

void Bar_Map_Screen::Clear_Ramp_Marks()
{
    for (int i = 1; i <= rules_.Bar_Count; ++i)
        Hide_Ramp_Mark(i);
}

// ---- the ramp

bool Bar_Map_Screen::Ramp_May_Start()
{
    const int page = Get_Page(Live_Frame.Page_Echo);
    if (!Own_Map_Page(Live_Frame.Chip_Code, page))
        return false;
    Ramp.Calculate(); // the cells it would set; the start computes them again
    const int first = Ramp.Ramp_First_Cell;
    const int last = Ramp.Ramp_Last_Cell;
    return first >= Stepper.Start_Cell() && first <= Stepper.End_Cell() && last >= first
           && last <= Stepper.End_Cell();
}

void Bar_Map_Screen::Start_Auto_Ramp()
{
    if (Ramp.Ramp_Active) {
        Ramp.Start(false);
        return;
    }
    // Not this screen's map, or a start outside its cells (the cursor left
    // there by another screen): nothing is sent.
    if (!Ramp_May_Start())
        return;
    Ramp.Start(true);
}

void Bar_Map_Screen::Stop_Redraw_And_Ramp()
{
    // A paused screen keeps showing the last frame it took.
    Frame_Drawing->Flush();
    Redraw_Enabled = false;
    if (Ramp.Ramp_Active)
        Ramp.Start(false);
}

// ---- keys

void Bar_Map_Screen::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    // The digits of the keypad are keys of their own; only the main row's count.
    if ((event->modifiers() & Qt::KeypadModifier) && event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9) {
        Key_Down(Qt::Key_unknown);
        return;
    }
    Key_Down(event->key());
}

namespace {

// The keys that change the map: they act only on the chip and page shown.
bool Is_Editing_Key(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_3:
    case Qt::Key_C:
    case Qt::Key_R: return true;
    default: return false;
    }
}

} // namespace

void Bar_Map_Screen::Key_Down(int key)
{
    if (Ramp.Ramp_Active) {
        Start_Auto_Ramp(); // any key stops a running ramp, and does nothing else
        return;
    }
    if (!Keys_Enabled)
        return;
    if (Is_Editing_Key(key) && !Keeper.Confirm()) {
        Beep(); // refused now, never acted on later: the ECU is taken back to the screen's map first
        return;
    }
    switch (key) {
    case Qt::Key_Escape: Close_Form(); return;
    case Qt::Key_Space:
        if (rules_.Space_Marks)
            Toggle_Ramp_Mark(Live_Frame.Cursor_Cell + 1);
        break;
    case Qt::Key_PageUp: Page_Key(true); break;
    case Qt::Key_PageDown: Page_Key(false); break;
    case Qt::Key_End: Select_Page_Cell(Stepper.End_Cell()); break;
    case Qt::Key_Home: Select_Page_Cell(Stepper.Start_Cell()); break;
    case Qt::Key_Left: Stepper.Cursor_Left(); break;
    case Qt::Key_Right: Stepper.Cursor_Right(); break;
    case Qt::Key_Up: Stepper.Step(true, false); break;
    case Qt::Key_Down: Stepper.Step(false, false); break;
    case Qt::Key_Insert: Stepper.Step(true, true); break;
    case Qt::Key_Delete: Stepper.Step(false, true); break;
    case Qt::Key_3:
    case Qt::Key_C:
    case Qt::Key_R:
        Ramp.Ramp_Arrived = false;
        Start_Auto_Ramp();
        break;
    case Qt::Key_A:
        if (rules_.Range_Key)
            Cycle_Range_Mode(0);
        break;
    default: break;
    }
}

void Bar_Map_Screen::Close_Form()
{
    Unload();
    Yield_Events();
    Sleep_Ms(100);
}

// ---- the frame

void Bar_Map_Screen::Data_Ready(bool Refresh_Only)
{
    if (!Refresh_Only)
        Stepper.Frame_Arrived();
    if (!Is_Loaded())
        return;
    if (Redraw_Enabled && !Refresh_Only) {
        // A frame that shows where the ECU stands, on one of the screen's
        // maps, is the map the screen shows from now on.
        const std::optional<Ecu_Place> shown = Settled_Place();
        if (shown && Own_Map_Page(shown->Chip, shown->Page)) {
            Keeper.Place.Chip = Screen_Chip();
            Keeper.Place.Page = shown->Page;
        }
        Keeper.Frame_Arrived();
    }
    if (Redraw_Enabled) {
        // A redraw asked for by a key is drawn at once; a frame's at the pace.
        Frame_Drawing->Request();
        if (Refresh_Only)
            Frame_Drawing->Flush();
        if (!Is_Loaded())
            return;
    }
    Ramp.Note_Cursor(Live_Frame.Cursor_Cell);
    if (Ramp.Ramp_Active)
        Ramp.Step(); // may yield: a key or a lost connection can close the screen
}

// ---- load, activation and links

void Bar_Map_Screen::On_Load()
{
    // The frame takes the screen's laid-out size, which is also its least.
    if (!minimumSize().isValid() || minimumSize().isEmpty())
        setMinimumSize(size());
    if (QWidget* frame = Frame_Widget(); frame != this)
        frame->adjustSize();
    Keeper = Place_Keeper{}; // the load selects or takes the screen's map
    Load_Screen();
}

void Bar_Map_Screen::On_Unload()
{
    // An unload by whatever path ends a running ramp; the variables stay.
    Redraw_Enabled = false;
    Frame_Drawing->Cancel();
    if (Ramp.Ramp_Active)
        Ramp.Start(false);
    // A hidden frame must not stay the work area's active child: the next
    // opening would count as activated at its load, before the menu command
    // has selected the chip and page, and its showing would not activate it.
    QMdiArea* area = Shell().Mdi_Area();
    if (area && area->activeSubWindow() == Frame_Widget())
        area->setActiveSubWindow(nullptr);
}

void Bar_Map_Screen::Draw_Newest_Frame()
{
    if (Redraw_Enabled && Is_Loaded())
        Draw_Bars(false); // may send a chip command, never yields
}

void Bar_Map_Screen::Form_Activate()
{
    if (activating_ || !Is_Loaded())
        return;
    activating_ = true;
    Activate_Screen();
    activating_ = false;
}

void Bar_Map_Screen::Select_Own_Page(int page)
{
    if (page < 0 || page >= Command_Table_Size)
        return;
    Keeper.Place.Chip = Screen_Chip();
    Keeper.Send(Page_Command_Table[static_cast<size_t>(page)]);
}

void Bar_Map_Screen::Select_Own_Chip()
{
    // A chip command on its way is given its time (a lagging ECU shows it
    // frames late): the command goes again only once the frames have settled
    // on another chip.
    if (Link_Model().Selecting())
        return;
    const std::string command = Chip_Command(Screen_Chip());
    if (!command.empty())
        Keeper.Send(command);
}

void Bar_Map_Screen::Show_Again()
{
    Show_Window();
    if (!Is_Loaded())
        return;
    setFocus();
    Keeper.Confirm();
}

void Bar_Map_Screen::Finish_Activation()
{
    Draw_Bars(true);
    // The chip too: another window may have left the ECU on another.
    Keeper.Confirm();
    Select_Page_Cell(Saved_Cell);
    Enable_Redraw();
    Enable_Keys();
    Stopped = false;
}

void Bar_Map_Screen::Centre_Panel(bool vertically)
{
    const int left = (width() - Pic_Alles->width()) / 2;
    const int top = vertically ? (height() - Pic_Alles->height()) / 2 : 0;
    Pic_Alles->move(std::max(left, 0), std::max(top, 0));
}

bool Bar_Map_Screen::Other_Link(const Link_Entry&, int) { return false; }

void Bar_Map_Screen::Process_Link_Data()
{
    const int slot = Get_Current_Link();
    if (slot < 0 || slot >= Link_Slot_Count)
        return;
    const Link_Entry link = Link_Table[static_cast<size_t>(slot)]; // acting may take links of its own
    if (link.Link_Source == QLatin1String("Main")) {
        Centre_Panel(rules_.Centre_Vertically);
        Show_Window();
        Clear_Link(slot);
        return;
    }
    if (link.Link_Source != QLatin1String("Auto")) {
        Other_Link(link, slot);
        return;
    }
    // Broadcasts are released by their sender.
    const QString& command = link.Link_Command;
    if (command == QLatin1String("Close")) {
        Stop_Redraw_And_Ramp();
        Close_Form();
    } else if (command == QLatin1String("Run") || command == QLatin1String("LReset")
               || command == QLatin1String("CFReset")) {
        Form_Activate();
    } else if (command == QLatin1String("Pause")) {
        Saved_Cell = Live_Frame.Cursor_Cell;
        Stop_Redraw_And_Ramp();
        Disable_Keys();
        Stopped = true;
    }
}
