// The fuel correction screen's controls as laid out: the title bar on top,
// the live values above the graph, the Y axis at its left, the strips under
// it, the read-out at the bottom right and the six map buttons at the right.
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "map_screens/axis_strip.h"
#include "map_screens/correction_maps.h"
#include "map_screens/frm_correct_fuel.h"
#include "map_screens/tuner_controls.h"

namespace {

constexpr int Window_Width = 835;
constexpr int Panel_Width = 675; // the map buttons stand at its right
constexpr int Panel_Height = 520;
constexpr int Graph_Left = 50;
constexpr int Graph_Top = 100;
// 31 columns of 19 px and a last one of 21 px make 610 px; the pitch and widths given to
// Build_Graph must add up to the same.
constexpr int Graph_Width = 31 * 19 + 21;
constexpr int Graph_Height = 330;
// Counted from the graph's top, so 18 of its 330 rows lie below the baseline.
constexpr int Baseline = 312;

} // namespace

void frm_Correct_Fuel::Build_Controls()
{
    resize(Window_Width, Panel_Height);
    Pic_Alles->setGeometry(0, 0, Panel_Width, Panel_Height);

    lbl_Temp = Make_Label(Pic_Alles, QString(), QRect(0, 0, Panel_Width, 40), 18, Qt::AlignCenter);
    lbl_Temp->setFrameShape(QFrame::Box);
    Set_Back_Colour(lbl_Temp, Qt::white);
    Label1 = Make_Label(Pic_Alles, QStringLiteral("Fuel Correction Maps"), QRect(8, 44, 300, 22), 11);

    const QString live_texts[] = {QStringLiteral("Water"), QStringLiteral("Air"), QStringLiteral("Batt"),
                                  QStringLiteral("MAP"), QStringLiteral("RPM"), QStringLiteral("TPS")};
    // Paired with live_texts by position, so both lists must keep the same order and length; the
    // loop stores each new label through these member addresses.
    QLabel** live_labels[] = {&Label8, &Label10, &Label11, &Label12, &Label13, &Label15};
    // Labels 100 px wide at a pitch of 102: the sixth runs from 560 to 660, which is also the
    // graph's right edge.
    for (int i = 0; i < 6; ++i)
        *live_labels[i] = Make_Label(Pic_Alles, live_texts[i], QRect(Graph_Left + i * 102, 70, 100, 22), 9,
                                     Qt::AlignCenter);

    auto* graph = new QWidget(Pic_Alles);
    graph->setGeometry(Graph_Left, Graph_Top, Graph_Width, Graph_Height);
    graph->setAutoFillBackground(true);
    Set_Back_Colour(graph, Qt::white);
    Build_Graph(graph, Baseline, 19, 19, 21);
    // The line at half the baseline (row 156) marks zero on a map whose axis runs below it; of the
    // read-outs, only page 60's asks for it. It is made after the bars and raised so that they do
    // not cover it.
    Y_Zero = new QFrame(graph);
    Y_Zero->setFrameShape(QFrame::HLine);
    Y_Zero->setGeometry(0, Baseline / 2, Graph_Width, 1);
    Y_Zero->hide();
    Y_Zero->raise();

    // The Y axis, its top at the graph's top row and its foot at the baseline.
    const int axis_left = 2;
    // Each axis label is 16 px high and starts 8 px above its row, which centres the text on that
    // row: here 92 to 108 around the graph's top at 100.
    Label2 = Make_Label(Pic_Alles, QStringLiteral("100"), QRect(axis_left, Graph_Top - 8, Graph_Left - 6, 16), 8,
                        Qt::AlignRight | Qt::AlignVCenter);
    Label3 = Make_Label(Pic_Alles, QStringLiteral("50"), QRect(axis_left, Graph_Top + Baseline / 2 - 8, Graph_Left - 6, 16),
                        8, Qt::AlignRight | Qt::AlignVCenter);
    Label5 = Make_Label(Pic_Alles, QStringLiteral("0"), QRect(axis_left, Graph_Top + Baseline - 8, Graph_Left - 6, 16), 8,
                        Qt::AlignRight | Qt::AlignVCenter);

    Pic_Temp = new QWidget(Pic_Alles);
    Pic_Temp->setGeometry(Graph_Left, Graph_Top + Graph_Height + 2, Graph_Width, 20);
    const QRect strip(0, 0, Graph_Width, 20);
    // The three strips share one rectangle, so no more than one may show at a time. The cell
    // numbers are the one left visible here, and the other two are hidden below.
    Label4 = Make_Axis_Strip(Pic_Temp,
                             strip,
                             QStringLiteral("      2       4        6        8      10      12     14      16     18      "
                                            "20     22      24     26      28      30     32"),
                             Axis_Scale::Cells, 19, 8);
    Label14 = Make_Axis_Strip(Pic_Temp,
                              strip,
                              QStringLiteral("110      100        90        80         70         60        50        40"
                                             "       30        20        10         0       -10"),
                              Axis_Scale::Even, 19, 8);
    Label6 = Make_Axis_Strip(Pic_Temp,
                             strip,
                             QStringLiteral("0                              4                              8"
                                            "                             12                            16"),
                             Axis_Scale::Even, 19, 8);
    Label14->hide();
    Label6->hide();

    // Its right edge is 460 + 200 = 660, flush with the graph's.
    lbl_Pers = Make_Label(Pic_Alles, QString(), QRect(Graph_Width - 200 + Graph_Left, Panel_Height - 60, 200, 44), 20,
                          Qt::AlignRight | Qt::AlignVCenter);

    // Button i belongs to entry i of Correction_Maps, so Map_Button must not be longer than that
    // table. The buttons are children of the window, not of Pic_Alles, because they stand beyond
    // the panel's width and would be clipped there.
    for (size_t i = 0; i < Map_Button.size(); ++i) {
        const Correction_Map& map = Correction_Maps[i];
        auto* button = new QPushButton(QString::fromUtf8(map.Button), this);
        button->setFocusPolicy(Qt::NoFocus); // the keys stay with the screen
        // A pitch of 56 with a height of 48 leaves gaps of 8 px; the sixth button spans 330 to
        // 378.
        button->setGeometry(Panel_Width + 6, 50 + static_cast<int>(i) * 56, Window_Width - Panel_Width - 10, 48);
        Set_Point_Size(button, 8);
        // The click handler outlives this loop, so it keeps its own copy of the page number.
        const int page = map.Page;
        connect(button, &QPushButton::clicked, this, [this, page] { Choose_Map(page); });
        Map_Button[i] = button;
    }
}
