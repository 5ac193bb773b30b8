// The auxiliary maps screen's controls as laid out: the caption over the
// graph, the vertical axis at its left, the axis strips under and above it,
// the lamps, speed and gear below, and the six group buttons at the right.
#include <QFrame>
#include <QLabel>

#include "core/picture_store.h"
#include "map_screens/axis_strip.h"
#include "map_screens/frm_auxillary_maps.h"
#include "map_screens/tuner_controls.h"

namespace {

// Sizes are twips divided by 15: 12510 / 15 = 834 and 8640 / 15 = 576.
constexpr int Window_Width = 834; // 12510 x 8640 twips
constexpr int Window_Height = 576;
constexpr int Panel_Width = 820;
constexpr int Panel_Height = 560;
constexpr int Graph_Left = 50;
constexpr int Graph_Top = 84;
// The bars stand 19 pixels apart and the last is 21 wide, so bar 32 starts at 31 * 19 = 589 and
// ends flush with the graph at 610.
constexpr int Graph_Width = 31 * 19 + 21;
// Twelve rows more than Baseline, which leaves a band visible below the zero line.
constexpr int Graph_Height = 322;
constexpr int Baseline = 310;
constexpr int Button_Left = 690;
constexpr int Button_Width = 113; // 1695 x 495 twips
constexpr int Button_Height = 33;

// The shape belongs to its parent and comes back hidden and unplaced; whoever shows it must move
// it first. The fill needs the auto-filled background, as a QFrame does not paint its Window
// colour otherwise, and the border takes WindowText.
QFrame* Make_Shape(QWidget* parent, const QSize& size, const QColor& colour)
{
    auto* shape = new QFrame(parent);
    shape->setFrameShape(QFrame::Box);
    shape->setAutoFillBackground(true);
    QPalette palette = shape->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::WindowText, Qt::black);
    shape->setPalette(palette);
    shape->resize(size);
    shape->hide();
    return shape;
}

} // namespace

void frm_Auxillary_Maps::Build_Controls()
{
    // Bar_Map_Screen::On_Load takes this size as the least one if no minimum has been set, so it
    // must hold the whole panel.
    resize(Window_Width, Window_Height);
    Pic_Alles->setGeometry(0, 0, Panel_Width, Panel_Height);

    lbl_Temp = Make_Label(Pic_Alles, QString(), QRect(Graph_Left, 4, Graph_Width, 36), 16, Qt::AlignCenter);
    lbl_Temp->setFrameShape(QFrame::Box);
    Set_Back_Colour(lbl_Temp, Qt::white);
    Label1 = Make_Label(Pic_Alles, QStringLiteral("Auxillary Maps"), QRect(Graph_Left, 44, 300, 22), 11);

    img_Fuel = new QLabel(Pic_Alles);
    img_Fuel->setScaledContents(true);
    img_Fuel->setGeometry(Graph_Left, Graph_Top - 10, Graph_Width, 8);

    auto* graph = new QWidget(Pic_Alles);
    graph->setGeometry(Graph_Left, Graph_Top, Graph_Width, Graph_Height);
    graph->setAutoFillBackground(true);
    Set_Back_Colour(graph, Qt::white);
    // Creates the bars, the ramp marks and Engine_Bar as children of the graph, so it has to run
    // before Engine_Bar is raised below. The bars start with their tops on row 310, that is, at
    // value 0.
    Build_Graph(graph, Baseline, 19, 19, 21);
    // Bar(33..64): the ghost marks of the shift maps, over the value bars.
    Ghost_Bar.assign(33, nullptr);
    // Slot 0 stays null so that the index is the bar number. Each ghost copies its bar's left edge
    // and width: number 32 stands at 589 and is 21 wide.
    for (int i = 1; i <= 32; ++i) {
        auto* ghost = new QLabel(graph);
        ghost->setScaledContents(true);
        ghost->setGeometry(19 * (i - 1), 0, i == 32 ? 21 : 19, 5);
        ghost->hide();
        Ghost_Bar[static_cast<size_t>(i)] = ghost;
    }
    Shape1 = Make_Shape(graph, QSize(10, 15), QColor(255, 0, 0));
    Shape2 = Make_Shape(graph, QSize(10, 10), QColor(0, 0, 255));
    // Build_Graph raised the live marker already, but the ghosts and shapes were added after it
    // and would cover it.
    Engine_Bar->raise();

    // The captions are 16 high, so moving each up by 8 centres it on its row: 255 on the graph's
    // top, 128 on row 155 and 0 on the baseline at row 310. The width leaves a gap of 4 pixels
    // before the graph.
    const QRect axis(2, 0, Graph_Left - 6, 16);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    Label2 = Make_Label(Pic_Alles, QStringLiteral("255"), axis.translated(0, Graph_Top - 8), 8, right);
    Label3 = Make_Label(Pic_Alles, QStringLiteral("128"), axis.translated(0, Graph_Top + Baseline / 2 - 8), 8, right);
    Label5 = Make_Label(Pic_Alles, QStringLiteral("0"), axis.translated(0, Graph_Top + Baseline - 8), 8, right);

    Pic_Temp = new QWidget(Pic_Alles);
    Pic_Temp->setGeometry(Graph_Left, Graph_Top + Graph_Height + 2, Graph_Width, 20);
    // Made before the strips so that it lies beneath their numbers.
    Pic_Temp_Picture = new QLabel(Pic_Temp);
    Pic_Temp_Picture->setScaledContents(true);
    Pic_Temp_Picture->setGeometry(0, 0, Graph_Width, 20);
    const QRect strip(0, 0, Graph_Width, 20);
    // The three strips share one rectangle, so no more than one may be visible at a time; the cell
    // numbers are the one left showing here. The pitch of 19 must match the one given to
    // Build_Graph, or the numbers drift away from their bars.
    Label6 = Make_Axis_Strip(Pic_Temp, strip, Aux_Axis_Text(Aux_Axis::Engine_Speed), Axis_Scale::Engine_Speed, 19, 8);
    Label14 = Make_Axis_Strip(Pic_Temp, strip, Aux_Axis_Text(Aux_Axis::Temperature), Axis_Scale::Even, 19, 8);
    Label4 = Make_Axis_Strip(Pic_Temp, strip, Aux_Axis_Text(Aux_Axis::Cell_Number), Axis_Scale::Cells, 19, 8);
    Label6->hide();
    Label14->hide();

    // Speed, gear and the four lamps under the strip; the value at the right.
    const int row = Pic_Temp->y() + Pic_Temp->height() + 10;
    // The row is taken from Pic_Temp's geometry, 408 + 20 + 10 = 438, so this block moves along if
    // the graph's height changes.
    Label10 = Make_Label(Pic_Alles, QStringLiteral("RPM"), QRect(Graph_Left, row, 40, 40), 10);
    Label9 = Make_Label(Pic_Alles, QStringLiteral("0"), QRect(Graph_Left + 40, row, 130, 40), 22);
    lbl_Val_Gear = Make_Label(Pic_Alles, QStringLiteral("Gear:  0"), QRect(Graph_Left + 175, row, 90, 40), 10);
    const QString lamp_texts[] = {QStringLiteral("Gear Dwn"), QStringLiteral("Gear Up"), QStringLiteral(" Auto "),
                                  QStringLiteral("Normal")};
    for (int i = 0; i < 4; ++i) {
        QLabel* lamp = Make_Label(Pic_Alles, lamp_texts[i], QRect(Graph_Left + i * 72, row + 46, 68, 24), 9,
                                  Qt::AlignCenter);
        lamp->setFrameShape(QFrame::Box);
        Set_Back_Colour(lamp, Qt::white);
        Label8[static_cast<size_t>(i)] = lamp;
    }
    // Placed from the right: 50 + 610 - 330 = 330, so the value ends flush with the graph and
    // starts clear of the gear text, which ends at 315.
    lbl_Pers = Make_Label(Pic_Alles, QString(), QRect(Graph_Left + Graph_Width - 330, row, 330, 44), 18, right);
    Label18 = Make_Label(Pic_Alles, QStringLiteral("Use Page Up and Pg Down to scroll through the Maps"),
                         QRect(Graph_Left, Panel_Height - 30, Graph_Width, 22), 9);

    // The group buttons: labels with a border; a click chooses the group.
    QLabel** buttons[] = {&Label11, &Label13, &Label12, &Label17, &Label15, &Label16};
    // The order of buttons must match that of Aux_Map_Groups, since both are read with the same
    // index; another group needs another entry there. The tops are 45 pixels apart: 60, 105, 150
    // and so on.
    for (size_t i = 0; i < Aux_Map_Groups.size(); ++i) {
        const Aux_Group_Info& info = Aux_Group(Aux_Map_Groups[i]);
        QLabel* button = Make_Label(Pic_Alles, QString::fromLatin1(info.Caption),
                                    QRect(Button_Left, 60 + static_cast<int>(i) * (Button_Height + 12), Button_Width,
                                          Button_Height),
                                    9, Qt::AlignCenter);
        button->setObjectName(QString::fromLatin1(info.Button));
        button->setFrameShape(QFrame::Box);
        Set_Back_Colour(button, Vb_Color(0xE0E0E0));
        // A QLabel has no click signal, so the window watches the label's events itself.
        button->installEventFilter(this);
        *buttons[i] = button;
    }
}
