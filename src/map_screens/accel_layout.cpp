// The acceleration screen's controls as laid out: the title on top, the
// caption above the graph, the Y axis at its left, the three strips under
// it, the engine speed bottom left, the read-out bottom right and the five
// state buttons in a column at the right.
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "core/picture_store.h"
#include "map_screens/frm_accel.h"
#include "map_screens/tuner_controls.h"

namespace {

// 8160 x 7215 twips.
constexpr int Window_Width = 544;
constexpr int Window_Height = 481;
constexpr int Panel_Width = 536;
constexpr int Panel_Height = 474;
constexpr int Pitch = 19;
constexpr int Graph_Left = 44;
constexpr int Graph_Top = 64;
constexpr int Graph_Width = Accel_Window_Cells * Pitch;
constexpr int Graph_Height = 316;
constexpr int Baseline = 310;
constexpr int Strip_Height = 20;
constexpr int Strip_Top = Graph_Top + Graph_Height + 2;
constexpr int Buttons_Left = 372;

// A strip under the graph: its texts, each centred over `span` bars.
QWidget* Make_Strip(QWidget* parent, Accel_Strip strip, double span)
{
    auto* box = new QWidget(parent);
    box->setGeometry(Graph_Left, Strip_Top, Graph_Width, Strip_Height);
    const QStringList texts = Accel_Strip_Labels(strip);
    for (int i = 0; i < texts.size(); ++i) {
        const int left = static_cast<int>(i * span * Pitch);
        const int width = static_cast<int>(span * Pitch);
        Make_Label(box, texts[i], QRect(left, 0, width, Strip_Height), 7, Qt::AlignCenter);
    }
    return box;
}

} // namespace

void frm_Accel::Build_Controls()
{
    resize(Window_Width, Window_Height);
    Pic_Alles->setGeometry(0, 0, Panel_Width, Panel_Height);

    Label1 = Make_Label(Pic_Alles, QString(), QRect(0, 2, Buttons_Left - 8, 30), 14, Qt::AlignCenter);
    Label26 = Make_Label(Pic_Alles, QString(), QRect(Graph_Left, 36, Graph_Width, 22), 10, Qt::AlignCenter);

    auto* graph = new QWidget(Pic_Alles);
    graph->setGeometry(Graph_Left, Graph_Top, Graph_Width, Graph_Height);
    graph->setAutoFillBackground(true);
    Set_Back_Colour(graph, Qt::white);
    // Grid lines at the quarters of the scale, under the bars.
    for (int quarter = 1; quarter <= 3; ++quarter) {
        auto* line = new QFrame(graph);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        line->setStyleSheet(QStringLiteral("color: #c0c0c0"));
        line->setGeometry(0, Baseline - Baseline * quarter / 4, Graph_Width, 1);
    }
    Build_Graph(graph, Baseline, Pitch, Pitch, Pitch);

    // The Y axis: its top at the graph's top row, its foot at the baseline.
    lbl_Fuel_Max = Make_Label(Pic_Alles, QStringLiteral("0"), QRect(0, Graph_Top - 8, Graph_Left - 4, 16), 8,
                              Qt::AlignRight | Qt::AlignVCenter);
    Label3 = Make_Label(Pic_Alles, QStringLiteral("0"), QRect(0, Graph_Top + Baseline - 8, Graph_Left - 4, 16), 8,
                        Qt::AlignRight | Qt::AlignVCenter);

    Pic_Load_Bar = new QWidget(Pic_Alles);
    Pic_Load_Bar->setGeometry(Graph_Left, Strip_Top, Graph_Width, Strip_Height);
    Load_Strip_Back = new QLabel(Pic_Load_Bar);
    Load_Strip_Back->setGeometry(0, 0, Graph_Width, Strip_Height);
    Load_Strip_Back->setScaledContents(true);
    const QStringList points = Accel_Strip_Labels(Accel_Strip::Load);
    for (int i = 0; i < points.size(); ++i)
        Make_Label(Pic_Load_Bar, points[i], QRect(i * Pitch, 0, Pitch, Strip_Height), 7, Qt::AlignCenter);
    Pic_Temp_16 = Make_Strip(Pic_Alles, Accel_Strip::Temperatures, Accel_Window_Cells / 7.0);
    Pic_Trim = Make_Strip(Pic_Alles, Accel_Strip::Cylinders, 2);
    Pic_Temp_16->hide();
    Pic_Trim->hide();

    Label22 = Make_Label(Pic_Alles, QString(), QRect(4, Panel_Height - 50, 170, 40), 14);
    lbl_Fuel = Make_Label(Pic_Alles, QString(), QRect(Graph_Left + Graph_Width - 180, Panel_Height - 50, 180, 40), 18,
                          Qt::AlignRight | Qt::AlignVCenter);

    for (size_t i = 0; i < State_Button.size(); ++i) {
        const int state = static_cast<int>(i) + 1;
        const auto info = Accel_State_Of(state);
        auto* button = new QPushButton(QString::fromLatin1(info ? info->Caption : ""), Pic_Alles);
        button->setObjectName(QString::fromLatin1(info ? info->Button : ""));
        button->setFocusPolicy(Qt::NoFocus); // the keys stay with the screen
        button->setGeometry(Buttons_Left, 60 + static_cast<int>(i) * 64, Panel_Width - Buttons_Left - 8, 52);
        button->setAutoFillBackground(true);
        connect(button, &QPushButton::clicked, this, [this, state] { Choose_State(state); });
        State_Button[i] = button;
    }
    Colour_Buttons(0);
}

void frm_Accel::Paint_Load_Strip()
{
    // Under the labels, scaled to the strip.
    Load_Strip_Back->setPixmap(QPixmap::fromImage(Stored_Picture(Picture_Id::Pic_Bar_Load)));
    Load_Strip_Back->lower();
}

void frm_Accel::Colour_Buttons(int chosen)
{
    for (size_t i = 0; i < State_Button.size(); ++i) {
        const int state = static_cast<int>(i) + 1;
        QColor back = System_Button_Face_Color();
        QColor text = palette().color(QPalette::ButtonText);
        if (state == chosen) {
            back = state == 5 ? Vb_Color(Vb_Rgb(0, 0, 255)) : Vb_Color(Vb_Rgb(64, 64, 64));
            text = Qt::white; // readable on either
        }
        // The face in the colour itself: the style's own shading would turn
        // the blue into lavender.
        const QString look = QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %3; }")
                                 .arg(back.name(), text.name(), QColor(Qt::darkGray).name());
        QPushButton* button = State_Button[i];
        if (button->styleSheet() == look)
            continue;
        QPalette colours = button->palette();
        colours.setColor(QPalette::Button, back);
        colours.setColor(QPalette::Window, back);
        colours.setColor(QPalette::ButtonText, text);
        button->setPalette(colours);
        button->setStyleSheet(look);
    }
}
