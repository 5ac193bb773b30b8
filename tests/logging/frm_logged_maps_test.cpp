// The ECU log viewer as the user meets it: opened on a real log file through
// its link, read out with real mouse moves, zoomed with the keys, and what it
// tells about a file it cannot show. Its cylinder count is its own.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

#include "core/link_table.h"
#include "ecu/connection.h"
#include "ecu/setup_read.h"
#include "logging/ecu_log_chart_view.h"
#include "logging/ecu_log_frame.h"
#include "logging/frm_logged_maps.h"
#include "platform/vb_timer.h"
#include "shell/frm_main.h"
#include "support/program_fixture.h"

namespace {

class Logged_Maps_Test : public Program_Fixture {
protected:
    void SetUp() override
    {
        folder = QDir::tempPath() + QStringLiteral("/hE_maps_%1").arg(QCoreApplication::applicationPid());
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        Start_Program();
    }
    void TearDown() override
    {
        frm_Logged_Maps::Instance().Unload();
        Main_Window().tmr_Status->Set_Enabled(false);
        Program_Fixture::TearDown();
        QDir(folder).removeRecursively();
    }

    // A log with TPS 128 throughout, frame 100 a frame of zeros but lambda 32,
    // and a header frame (CYL 4) at frame 199.
    static Ecu_Log_Bytes Example_Log()
    {
        Ecu_Log_Bytes log{};
        for (int64_t p = 0; p + Tps_Channel <= Ecu_Log_Size; p += Ecu_Log_Frame_Size)
            log[static_cast<size_t>(p + Tps_Channel)] = 128;
        log[1600 + Lambda_Channel] = 32;
        const uint8_t header[] = {0, 255, 4, 1, 2, 3, 4, 5, 6};
        for (size_t c = 0; c < sizeof header; ++c)
            log[3184 + c] = header[c];
        return log;
    }

    QString Write_Log(const QString& name, const Ecu_Log_Bytes& log)
    {
        QByteArray text;
        for (size_t i = 1; i < log.size(); ++i)
            text += QByteArray::number(log[i]) + "\r\n";
        return Write_Text(name, text);
    }

    QString Write_Text(const QString& name, const QByteArray& text)
    {
        const QString path = folder + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    // What the ECU-log file dialog does with the file the user chose.
    static frm_Logged_Maps& Open(const QString& path)
    {
        const int slot = Set_Link(QStringLiteral("Main"), QStringLiteral("Start"));
        Link_Table[static_cast<size_t>(slot)].Link_File = path;
        frm_Logged_Maps& viewer = frm_Logged_Maps::Instance();
        viewer.Activate_Link_Processing();
        return viewer;
    }

    // A drag of the mouse on a chart to pixel column px, ending where it went.
    // On the top chart (3,328 units over 769 pixels) pixel 23 is x 100 and
    // pixel 46 x 199; on the middle chart (3,300 units) pixel 1 is x 4.
    static void Drag_To(Ecu_Log_Chart_View* chart, int px)
    {
        const QPoint at(px, 40);
        QTest::mousePress(chart, Qt::LeftButton, {}, at);
        QTest::mouseMove(chart, at);
        QTest::mouseRelease(chart, Qt::LeftButton, {}, at);
    }

    static QColor Rgb(uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

    QString folder;
};

} // namespace

TEST_F(Logged_Maps_Test, OpensOnTheChosenLogAndDrawsTheTickedChannelsAtTheNextFrame)
{
    frm_Logged_Maps& viewer = Open(Write_Log(QStringLiteral("run.kvl"), Example_Log()));
    ASSERT_TRUE(viewer.Is_Loaded());
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(Links_Used, 0);
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Logged Maps"));
    EXPECT_EQ(viewer.Zoom_In->text(), QStringLiteral("Zoom + 1"));
    EXPECT_EQ(viewer.Zoom_Out->text(), QStringLiteral("Zoom - 1"));
    EXPECT_EQ(viewer.lbl_pers->text(), QStringLiteral("50%"));
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(viewer.Draw_Check[static_cast<size_t>(c)]->isChecked(), c != 2 && c != 7 && c != 13) << c;

    // Ticked at activation, drawn by the next frame's redraw.
    const QColor tps = Rgb(Ecu_Log_Channel_Colour(Tps_Channel));
    EXPECT_NE(viewer.Pic_Graph->Colour_At(1000, 127), tps);
    viewer.Data_Ready();
    EXPECT_EQ(viewer.Pic_Graph->Colour_At(1000, 127), tps); // byte 128 stands at y 127
    EXPECT_EQ(viewer.Pic_Graph->Colour_At(1000, 60), QColor(Qt::black));
    // A pure redraw is not repeated by the frames after it.
    viewer.Pic_Graph->Clear_Picture();
    viewer.Data_Ready();
    EXPECT_EQ(viewer.Pic_Graph->Colour_At(1000, 127), QColor(Qt::black));
}

TEST_F(Logged_Maps_Test, CursorsReadOutTheFramesUnderTheMouseWithTheViewersOwnCylinderCount)
{
    ::Setup.Cylinder_Count = 6;
    frm_Logged_Maps& viewer = Open(Write_Log(QStringLiteral("run.kvl"), Example_Log()));

    // T1 at x 100: frames 99 and 100, the labels end with frame 100.
    Drag_To(viewer.Pic_Graph, 23);
    EXPECT_EQ(viewer.lbl_Time->text(), QStringLiteral("5.33 Seconds"));
    EXPECT_EQ(viewer.Ch1_Data[Lambda_Channel]->text(), QStringLiteral("18.8 AFR"));
    EXPECT_EQ(viewer.Ch1_Data[Tps_Channel]->text(), QStringLiteral("50 %"));
    EXPECT_EQ(viewer.Ch1_Data[Water_Temp_Channel]->text(), QStringLiteral("103°c"));
    // The connected engine's six cylinders until the log says otherwise.
    EXPECT_EQ(viewer.lbl_Rpm->text(), QStringLiteral("680667"));
    EXPECT_TRUE(viewer.lbl_Pointer->text().startsWith(QStringLiteral("100 - ")));

    // T2 at x 4: frames 3 and 4, ending with frame 4; T3 never placed.
    Drag_To(viewer.Pic_Graph1, 1);
    EXPECT_EQ(viewer.lbl_Time1->text(), QStringLiteral("0.21 Seconds"));
    EXPECT_EQ(viewer.Label9->text(), QStringLiteral("T1 - T2 -5120 mS"));
    EXPECT_EQ(viewer.Label10->text(), QStringLiteral("T1 - T3 -5333 mS"));
    EXPECT_EQ(viewer.Label11->text(), QStringLiteral("T2 - T3 -213 mS"));

    // The header frame under T1: its captions and its four cylinders, for the
    // viewer only.
    Drag_To(viewer.Pic_Graph, 46);
    EXPECT_EQ(viewer.Command1->text(), QStringLiteral("CYL 4"));
    EXPECT_EQ(viewer.Header_Button[3]->text(), QStringLiteral("LAMBDA 1"));
    EXPECT_EQ(viewer.Header_Button[8]->text(), QStringLiteral("INDEX 6"));
    EXPECT_EQ(viewer.Readout().Cylinder_Count, 4);
    EXPECT_EQ(::Setup.Cylinder_Count, 6);
    Drag_To(viewer.Pic_Graph, 23);
    EXPECT_EQ(viewer.lbl_Rpm->text(), QStringLiteral("1021000"));
    EXPECT_EQ(::Setup.Cylinder_Count, 6);

    // Without a button the middle chart's line stays and nothing is read out.
    QTest::mouseMove(viewer.Pic_Graph1, QPoint(400, 40));
    EXPECT_EQ(viewer.lbl_Time1->text(), QStringLiteral("0.21 Seconds"));
    EXPECT_DOUBLE_EQ(viewer.Pic_Graph1->Cursor_X(), 4);
}

TEST_F(Logged_Maps_Test, UpAndDownSwitchZoomModeThenZoomAndTheDragSelectsFrames)
{
    frm_Logged_Maps& viewer = Open(Write_Log(QStringLiteral("run.kvl"), Example_Log()));
    QTest::keyClick(&viewer, Qt::Key_Up);
    EXPECT_EQ(viewer.Zoom_In->text(), QStringLiteral("Zoom On"));
    EXPECT_EQ(viewer.var_Zoom, 1);
    QTest::keyClick(&viewer, Qt::Key_Up);
    EXPECT_EQ(viewer.Zoom_In->text(), QStringLiteral("Zoom + 2"));
    EXPECT_EQ(viewer.lbl_pers->text(), QStringLiteral("25%"));

    // In zoom mode a drag selects frames: pressed at x 199 (frame 100 at zoom
    // 2), let go at x 502 (frame 251); the 152 frames fill the chart at zoom 22.
    const QColor tps = Rgb(Ecu_Log_Channel_Colour(Tps_Channel));
    Ecu_Log_Chart_View* top = viewer.Pic_Graph;
    QTest::mouseMove(top, QPoint(46, 40)); // the press takes its frame from the last move
    QTest::mousePress(top, Qt::LeftButton, {}, QPoint(46, 40));
    EXPECT_TRUE(top->Selection_Visible());
    QTest::mouseMove(top, QPoint(92, 40));
    QTest::mouseMove(top, QPoint(116, 40));
    EXPECT_DOUBLE_EQ(top->Selection_Left(), 398);
    EXPECT_DOUBLE_EQ(top->Selection_Width(), 104);
    QTest::mouseRelease(top, Qt::LeftButton, {}, QPoint(116, 40));
    EXPECT_FALSE(top->Selection_Visible());
    EXPECT_EQ(viewer.var_Zoom_Start, 1600);
    EXPECT_EQ(viewer.var_Zoom, 22);
    EXPECT_EQ(viewer.Zoom_Out->text(), QStringLiteral("Zoom - 22"));
    EXPECT_EQ(top->Colour_At(1000, 127), tps);

    // Down leaves zoom mode first, then restores the pair saved at the press.
    QTest::keyClick(&viewer, Qt::Key_Down);
    EXPECT_EQ(viewer.Zoom_In->text(), QStringLiteral("Zoom Off"));
    QTest::keyClick(&viewer, Qt::Key_Down);
    EXPECT_EQ(viewer.var_Zoom, 2);
    EXPECT_EQ(viewer.var_Zoom_Start, 0);
    EXPECT_EQ(viewer.Zoom_In->text(), QStringLiteral("Zoom + 2"));

    // Space only tells the user to press a key; Esc closes the viewer.
    QTest::keyClick(&viewer, Qt::Key_Space);
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes().front().Text, QStringLiteral("Press any Key"));
    EXPECT_EQ(script.Boxes().front().Title, QStringLiteral("Ostrevane"));
    QTest::keyClick(&viewer, Qt::Key_Escape);
    EXPECT_FALSE(viewer.Is_Loaded());
}

TEST_F(Logged_Maps_Test, AFileThatCannotBeShownIsToldAndNoPreviousLogStaysUnderItsName)
{
    frm_Logged_Maps& viewer = Open(Write_Log(QStringLiteral("good.kvl"), Example_Log()));
    viewer.Data_Ready();
    Drag_To(viewer.Pic_Graph, 23);
    ASSERT_EQ(viewer.Ch1_Data[Tps_Channel]->text(), QStringLiteral("50 %"));

    const QString short_log = Write_Text(QStringLiteral("short.kvl"), "1\r\n2\r\n3\r\n");
    const QString damaged = Write_Text(QStringLiteral("damaged.kvl"), QByteArray("300\r\n").repeated(Ecu_Log_Size));
    const QString missing = folder + QStringLiteral("/gone.kvl");
    for (const QString& path : {short_log, damaged, missing}) {
        script.Clear();
        Open(path);
        ASSERT_EQ(script.Boxes().size(), 1u) << path.toStdString();
        const Box_Request& box = script.Boxes().front();
        EXPECT_TRUE(box.Text.startsWith(QStringLiteral("The ECU log ") + path + QStringLiteral(" cannot be shown: ")))
            << box.Text.toStdString();
        EXPECT_EQ(box.Title, QStringLiteral("Ostrevane"));
        EXPECT_FALSE(viewer.Has_Log());
        // Neither the traces nor the read-outs of the previous log remain.
        viewer.Data_Ready();
        EXPECT_EQ(viewer.Pic_Graph->Colour_At(1000, 127), QColor(Qt::black));
        EXPECT_TRUE(viewer.Ch1_Data[Tps_Channel]->text().isEmpty());
        Drag_To(viewer.Pic_Graph, 23);
        EXPECT_TRUE(viewer.Ch1_Data[Tps_Channel]->text().isEmpty());
    }

    // Becoming active again does not repeat the message; asking with CYL does.
    script.Clear();
    const int slot = Set_Link(QStringLiteral("Auto"), QStringLiteral("Run"));
    viewer.Activate_Link_Processing();
    Clear_Link(slot);
    EXPECT_TRUE(script.Boxes().empty());
    QTest::mouseClick(viewer.Command1, Qt::LeftButton);
    EXPECT_EQ(script.Boxes().size(), 1u);

    // A good file again shows its log.
    Open(folder + QStringLiteral("/good.kvl"));
    EXPECT_TRUE(viewer.Has_Log());
    viewer.Data_Ready();
    EXPECT_EQ(viewer.Pic_Graph->Colour_At(1000, 127), Rgb(Ecu_Log_Channel_Colour(Tps_Channel)));
}

TEST_F(Logged_Maps_Test, TheWatchdogIsRestartedOnlyWhileConnected)
{
    const QString path = Write_Log(QStringLiteral("run.kvl"), Example_Log());
    ASSERT_FALSE(Main_Window().tmr_Status->Enabled());
    frm_Logged_Maps& viewer = Open(path);
    EXPECT_FALSE(Main_Window().tmr_Status->Enabled());
    viewer.Unload();

    Connection.Connection_State = State_Connected;
    Open(path);
    EXPECT_TRUE(Main_Window().tmr_Status->Enabled());
}

TEST_F(Logged_Maps_Test, EveryTextFitsItsControlAndTheWindowFitsA1024By768Screen)
{
    frm_Logged_Maps& viewer = Open(Write_Log(QStringLiteral("run.kvl"), Example_Log()));
    const auto fits = [](QWidget* widget, const QString& text, int margin) {
        const int needed = widget->fontMetrics().horizontalAdvance(text) + margin;
        EXPECT_LE(needed, widget->width()) << text.toStdString();
    };
    // The widest text each control can come to hold.
    for (int c = 2; c <= 8; ++c)
        fits(viewer.Header_Button[static_cast<size_t>(c)], Header_Caption(c, 255), 12);
    fits(viewer.Zoom_In, QStringLiteral("Zoom + 16384"), 12);
    fits(viewer.Zoom_Out, QStringLiteral("Zoom - 16384"), 12);
    fits(viewer.lbl_pers, QStringLiteral("4032918%"), 2);
    for (const char* caption : {"Gear Selected", "Digital Inputs", "Analog1 Temp", "Analog2 Temp", "Gear Dwn Hex",
                                "TPS Position", "MAP Sensor", "Cam2 SetP"})
        for (QPushButton* button : viewer.Channel_Button)
            if (button)
                fits(button, QString::fromLatin1(caption), 6);
    for (size_t i = 0; i < viewer.Ch1_Data.size(); ++i) {
        QLabel* label = viewer.Ch1_Data[i];
        if (!label)
            continue;
        if (i >= First_Input_Bit_Label)
            fits(label, QStringLiteral("1"), 0);
        else
            for (const char* text : {"4084000", "-0.99 kPa", "45900 °", "-6°c", "18.8 AFR", "16.61", "180°"})
                fits(label, QString::fromUtf8(text), 0);
    }
    fits(viewer.lbl_Rpm, QStringLiteral("4084000"), 0);
    for (QLabel* label : {viewer.lbl_Time, viewer.lbl_Time1, viewer.lbl_Time2})
        fits(label, QStringLiteral("7158278.82 Seconds"), 0);
    for (QLabel* label : {viewer.Label9, viewer.Label10, viewer.Label11})
        fits(label, QStringLiteral("T1 - T2 -4294967295 mS"), 0);
    fits(viewer.lbl_Pointer, QStringLiteral("-32768 - -32513"), 0);

    // Nothing lies outside the window or over another control, and the window
    // fits the work area.
    const QWidget* panel = viewer.Pic_Graph->parentWidget();
    const QList<QWidget*> controls = panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* a : controls) {
        EXPECT_TRUE(panel->rect().contains(a->geometry())) << a->metaObject()->className();
        for (QWidget* b : controls) {
            if (a < b) {
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->metaObject()->className() << " " << b->metaObject()->className() << " at "
                    << a->x() << "," << a->y() << " and " << b->x() << "," << b->y();
            }
        }
    }
    QWidget* frame = viewer.Frame_Widget();
    Main_Window().showNormal();
    Main_Window().resize(1024, 768);
    QCoreApplication::processEvents();
    const QSize area = Main_Window().Mdi_Area()->size();
    EXPECT_LE(frame->frameGeometry().width(), area.width());
    EXPECT_LE(frame->frameGeometry().height(), area.height());
}
