// The ECU log viewer's controls and where they stand (pixels, 15 twips each).
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "logging/ecu_log_chart_view.h"
#include "logging/frm_logged_maps.h"
#include "platform/picture_box.h"

namespace {

constexpr int Window_Width = 986;
// Tall enough for the bottom row (top 608, 25 high) to show whole.
constexpr int Window_Height = 640;
constexpr int Chart_Left = 32;
constexpr int Chart_Width = 769;
constexpr int Right_Column = 808;
constexpr int Check_Left = 960;
constexpr int Name_Width = 86;
constexpr int Value_Left = Right_Column + Name_Width + 2;
constexpr int Value_Width = Check_Left - Value_Left - 2;
constexpr int Row_Height = 18;

// The top of each channel's check box row.
constexpr std::array<int, 16> Row_Top{464, 416, 392, 16, 216, 240, 264, 336, 48, 72, 96, 120, 288, 144, 440, 488};

QLabel* Make_Label(QWidget* parent, const QString& text, int x, int y, int w, int h = Row_Height,
                   Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, w, h);
    label->setAlignment(align);
    return label;
}

QPushButton* Make_Button(QWidget* parent, const QString& text, int x, int y, int w, int h)
{
    auto* button = new QPushButton(text, parent);
    button->setGeometry(x, y, w, h);
    // The window takes every key first: no control holds the focus.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QScrollBar* Make_Scroll(QWidget* parent, int y)
{
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setGeometry(Chart_Left, y, Chart_Width, 12);
    bar->setRange(0, 300);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    // Only a value let go counts, not the thumb on its way.
    bar->setTracking(false);
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
}

} // namespace

void frm_Logged_Maps::Build_Layout()
{
    setFixedSize(Window_Width, Window_Height);
    setFont(Vb_Font(QStringLiteral("MS Sans Serif"), 8));
    setFocusPolicy(Qt::StrongFocus);
    auto* Pic_Alles = new QWidget(this);
    Pic_Alles->setGeometry(0, 0, Window_Width, Window_Height);
    Pic_Alles->setAutoFillBackground(true);
    QPalette grey = Pic_Alles->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    Pic_Alles->setPalette(grey);

    // 255 units of height are 185 pixels on every chart; the top one is shorter.
    Pic_Graph = new Ecu_Log_Chart_View(Ecu_Log_Chart_Width_Units, 255.0 * 177 / 185, Pic_Alles);
    Pic_Graph->setGeometry(Chart_Left, 16, Chart_Width, 177);
    Pic_Graph1 = new Ecu_Log_Chart_View(Ecu_Log_Chart_Width_Units, 255, Pic_Alles);
    Pic_Graph1->setGeometry(Chart_Left, 208, Chart_Width, 185);
    Pic_Graph2 = new Ecu_Log_Chart_View(Ecu_Log_Chart_Width_Units, 255, Pic_Alles);
    Pic_Graph2->setGeometry(Chart_Left, 408, Chart_Width, 185);
    const auto scale = [&](const char* text, int y) {
        Make_Label(Pic_Alles, QString::fromLatin1(text), 0, y, Chart_Left - 3, 14, Qt::AlignRight | Qt::AlignVCenter);
    };
    scale("255", 16);
    scale("128", 97);
    scale("0", 178);
    scale("103", 208);
    scale("0", 386);
    scale("180", 408);
    scale("0", 586);
    Scroll = Make_Scroll(Pic_Alles, 194);
    Scroll1 = Make_Scroll(Pic_Alles, 394);
    Scroll2 = Make_Scroll(Pic_Alles, 594);

    // The bottom row, left to right.
    constexpr int Row = 608;
    constexpr int Row_H = 25;
    Command1 = Make_Button(Pic_Alles, QStringLiteral("CYL"), 0, Row, 80, Row_H);
    Header_Button[2] = Command1;
    Header_Button[3] = Make_Button(Pic_Alles, QStringLiteral("LAMBDA"), 80, Row, 92, Row_H);  // Command5
    Header_Button[4] = Make_Button(Pic_Alles, QStringLiteral("MAP TYPE"), 172, Row, 84, Row_H); // Command6
    Zoom_In = Make_Button(Pic_Alles, QStringLiteral("Zoom +"), 256, Row, 96, Row_H);
    lbl_pers = Make_Label(Pic_Alles, QStringLiteral("0%"), 352, Row, 105, Row_H, Qt::AlignCenter);
    lbl_pers->setFrameShape(QFrame::Box);
    lbl_pers->setFont(Vb_Font(QStringLiteral("MS Sans Serif"), 12, true));
    Zoom_Out = Make_Button(Pic_Alles, QStringLiteral("Zoom -"), 459, Row, 96, Row_H);
    Header_Button[6] = Make_Button(Pic_Alles, QStringLiteral("MODE"), 555, Row, 84, Row_H);  // Command8
    Header_Button[7] = Make_Button(Pic_Alles, QStringLiteral("GEARS"), 639, Row, 84, Row_H); // Command9
    Header_Button[8] = Make_Button(Pic_Alles, QStringLiteral("LOG I"), 723, Row, 84, Row_H); // Command10
    Header_Button[5] = Make_Button(Pic_Alles, QStringLiteral("LOG Hz"), 807, Row, 84, Row_H); // Command7

    // The right-hand column: a check box, a name and a value for each channel.
    for (int c = 0; c < 16; ++c) {
        const int top = Row_Top[static_cast<size_t>(c)];
        auto* check = new QCheckBox(Pic_Alles);
        check->setGeometry(Check_Left, top, 17, 17);
        check->setFocusPolicy(Qt::NoFocus);
        Draw_Check[static_cast<size_t>(c)] = check;
        if (c == 2 || c == 3 || c == 7)
            continue;
        Channel_Button[static_cast<size_t>(c)] = Make_Button(Pic_Alles, QString(), Right_Column, top, Name_Width, Row_Height);
        Ch1_Data[static_cast<size_t>(c)] = Make_Label(Pic_Alles, QString(), Value_Left, top, Value_Width);
    }
    // Channel 2: the engine speed and the period's high byte side by side.
    Ch1_Data[3] = Make_Label(Pic_Alles, QString(), Right_Column, Row_Top[2], Name_Width);
    Ch1_Data[2] = Make_Label(Pic_Alles, QString(), Value_Left, Row_Top[2], Value_Width);
    // Channel 3: "RPM" and the engine speed.
    Make_Label(Pic_Alles, QStringLiteral("RPM"), Right_Column, Row_Top[3], 40);
    lbl_Rpm = Make_Label(Pic_Alles, QString(), Right_Column + 42, Row_Top[3], Check_Left - Right_Column - 44);
    // Channel 7: its name above, the four input bits beside the box.
    Channel_Button[7] = Make_Button(Pic_Alles, QString(), Right_Column, Row_Top[7] - Row_Height - 1, Name_Width, Row_Height);
    for (int bit = 0; bit < 4; ++bit)
        Ch1_Data[static_cast<size_t>(First_Input_Bit_Label + bit)] =
            Make_Label(Pic_Alles, QString(), Right_Column + 8 + bit * 30, Row_Top[7], 24, Row_Height, Qt::AlignCenter);

    const int label_width = Window_Width - Right_Column - 2;
    lbl_Time = Make_Label(Pic_Alles, QString(), Right_Column, 168, label_width);
    lbl_Pointer = Make_Label(Pic_Alles, QString(), Right_Column + 16, 192, label_width - 16);
    lbl_Time1 = Make_Label(Pic_Alles, QString(), Right_Column, 360, label_width);
    lbl_Time2 = Make_Label(Pic_Alles, QString(), Right_Column, 512, label_width);
    // Closer together than the time labels: the bottom row runs below them.
    Label9 = Make_Label(Pic_Alles, QString(), Right_Column, 532, label_width);
    Label10 = Make_Label(Pic_Alles, QString(), Right_Column, 552, label_width);
    Label11 = Make_Label(Pic_Alles, QString(), Right_Column, 572, label_width);
}
