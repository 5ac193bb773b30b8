// The real-time log viewer as its user meets it: opened from the main window
// on real files, drawn, zoomed, read out, saved and refused.
#include <limits>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QStyle>
#include <QTest>

#include "controls/cnt_scroll.h"
#include "core/link_table.h"
#include "core/path_helpers.h"
#include "ecu/ecu_frame.h"
#include "logging/frm_log.h"
#include "logging/log_channels.h"
#include "logging/log_command_button.h"
#include "logging/log_graph_view.h"
#include "logging/log_path_setting.h"
#include "logging/log_recorder.h"
#include "shell/frm_main.h"
#include "support/log_files.h"
#include "support/program_fixture.h"

namespace {

const QString Invalid_Text = QStringLiteral("The Logfile that you have selected is invalid or Damaged.");
const QString No_Log_Text =
    QStringLiteral("Unfortunately no previous Ostrevane logging was found to display here.\r\n\r\n"
                   "If you want to log data use the 'Enable logging' function on the 'Misc' menu, \r\n"
                   "or Press 'L' on the Keyboard to 'Enable Logging'.");

// Engine speed 6500 rpm throughout, but for one peak; every other channel 12.5.
float Steady_Value(int sample, int channel)
{
    if (channel == 0)
        return sample == 4000 ? 13000.0F : 6500.0F;
    return 12.5F;
}

QByteArray File_Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class Log_Viewer_Test : public Program_Fixture {
protected:
    void SetUp() override
    {
        Program_Fixture::SetUp();
        Start_Program();
        QDir().mkpath(App_Path());
        QFile::remove(Default_Log_File());
    }

    void TearDown() override
    {
        frm_Log::Instance().Unload();
        Program_Fixture::TearDown();
    }

    static frm_Log& Viewer() { return frm_Log::Instance(); }

    // What "Show Logged Data - S" does.
    static void Open_Viewer()
    {
        Set_Link(QStringLiteral("Main"), QStringLiteral("Start"));
        Viewer().Activate_Link_Processing();
    }

    // A 9001-sample log (L = 9000) of chip code 50 as the default log file.
    static void Write_Long_Default_Log() { Write_Test_Log(Default_Log_File(), Make_Log_Samples(9001, Steady_Value)); }

    static void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

    static void Drag_On_Graph(int from_x, int to_x)
    {
        Log_Graph_View* graph = Viewer().Pic_Graph;
        QTest::mousePress(graph, Qt::LeftButton, {}, QPoint(from_x, 100));
        QTest::mouseMove(graph, QPoint(to_x, 100));
        QTest::mouseRelease(graph, Qt::LeftButton, {}, QPoint(to_x, 100));
    }

    static void Check_Channel(int channel, bool checked)
    {
        Viewer().lst_Graph->item(channel)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }

    static QColor Graph_Pixel(int x, int y) { return Viewer().Pic_Graph->grab().toImage().pixelColor(x, y); }
};

TEST_F(Log_Viewer_Test, OpensTheDefaultLogAndDrawsEngineSpeedOnTheRpmScale)
{
    Write_Long_Default_Log();
    Open_Viewer();
    frm_Log& v = Viewer();
    ASSERT_TRUE(v.Is_Loaded());
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(v.Caption(), QStringLiteral("Logged data of ") + Default_Log_File());
    EXPECT_EQ(v.Frame_Widget()->windowTitle(), v.Caption());
    EXPECT_TRUE(v.pic_Graph_Back->isVisible());

    // The list of codes 50 and 60, channel 0 checked by the draw.
    ASSERT_EQ(v.lst_Graph->count(), 15);
    EXPECT_EQ(v.lst_Graph->item(0)->text(), Channel_List_Names(50)[0]);
    EXPECT_EQ(v.lst_Graph->item(14)->text(), QStringLiteral("Injector Duty Cycle"));
    EXPECT_EQ(v.lst_Graph->item(0)->checkState(), Qt::Checked);

    EXPECT_EQ(v.pic_Title->text(), QStringLiteral("GRAPH OF LOGGED RPM DATA"));
    EXPECT_EQ(v.lbl_Val[0]->text(), QStringLiteral("0rpm"));
    EXPECT_EQ(v.lbl_Val[1]->text(), QStringLiteral("1625rpm"));
    EXPECT_EQ(v.lbl_Val[8]->text(), QStringLiteral("13000rpm"));
    // 9000 x 30 ms = 4 min 30 s.
    EXPECT_EQ(v.lbl_Footer->text(), QStringLiteral("Total Time: 4 min,30 sec,0 ms."));
    EXPECT_EQ(v.lbl_Time[0]->text(), QStringLiteral("0:0:0"));
    // The last column holds samples 8990 to 9000, all alike: the first tells the time.
    EXPECT_EQ(v.lbl_Time[7]->text(), QStringLiteral("4:29:700"));
    EXPECT_TRUE(v.lbl_Data[0]->isVisible());
    EXPECT_EQ(v.lbl_Data[0]->text(), v.lst_Graph->item(0)->text());
    EXPECT_FALSE(v.lbl_Data[1]->isVisible());

    // 6500 of 13000 on a 318-step graph is row 159, in swatch 0's colour; the
    // peak's column (4000 / 20 = pixel 200) reaches the top row.
    EXPECT_EQ(Graph_Pixel(100, 159), QColor(64, 64, 64));
    EXPECT_EQ(Graph_Pixel(200, 0), QColor(64, 64, 64));
    EXPECT_EQ(Graph_Pixel(102, 100), QColor(255, 255, 255));
    // Grid lines five pixels apart, and a horizontal one every eighth.
    EXPECT_EQ(Graph_Pixel(5, 100), QColor(220, 220, 220));
    EXPECT_EQ(Graph_Pixel(7, 40), QColor(220, 220, 220));
}

TEST_F(Log_Viewer_Test, TheTimesUnderTheGraphOfALongLogStandApartAndWhole)
{
    // 70,000 samples: 34 min 59 s 970 ms, the widest times an hour's log shows.
    Write_Test_Log(Default_Log_File(), Make_Log_Samples(70000, Steady_Value));
    Open_Viewer();
    frm_Log& v = Viewer();
    ASSERT_TRUE(v.Is_Loaded());
    ASSERT_EQ(v.lbl_Time[7]->text().toStdString(), "34:57:660"); // the first sample of the last column
    // Where each time is drawn, in the graph area's pixels.
    const auto drawn = [](const QLabel* label) {
        const int width = label->fontMetrics().horizontalAdvance(label->text());
        EXPECT_LE(width, label->contentsRect().width()) << label->text().toStdString();
        const QRect text = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                               QSize(width, label->fontMetrics().height()), label->geometry());
        return text;
    };
    for (size_t i = 0; i + 1 < v.lbl_Time.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(drawn(v.lbl_Time[i]).right() + 2, drawn(v.lbl_Time[i + 1]).left())
            << v.lbl_Time[i]->text().toStdString() << " " << v.lbl_Time[i + 1]->text().toStdString();
    }
    EXPECT_LE(drawn(v.lbl_Time[7]).right(), v.pic_Graph_Back->width());
}

TEST_F(Log_Viewer_Test, WithoutADefaultLogTheViewerSaysSoAndCloses)
{
    Open_Viewer();
    ASSERT_EQ(script.Boxes().size(), 1U);
    EXPECT_EQ(script.Boxes()[0].Text, No_Log_Text);
    EXPECT_EQ(script.Boxes()[0].Title, QStringLiteral("Ostrevane"));
    EXPECT_EQ(script.Boxes()[0].Icon, Box_Icon::Information);
    EXPECT_FALSE(Viewer().Is_Loaded());

    // A recording that stored no sample has nothing to show either.
    script.Clear();
    Write_Test_Log(Default_Log_File(), Make_Log_Samples(0, Steady_Value));
    Open_Viewer();
    ASSERT_EQ(script.Boxes().size(), 1U);
    EXPECT_EQ(script.Boxes()[0].Text, No_Log_Text);
    EXPECT_FALSE(Viewer().Is_Loaded());
}

TEST_F(Log_Viewer_Test, ALogOfOneSampleOpensAsTheDefaultLogAndThroughLoadAndSavesWhole)
{
    const auto one = Make_Log_Samples(1, Steady_Value);
    Write_Test_Log(Default_Log_File(), one);
    Open_Viewer();
    frm_Log& v = Viewer();
    EXPECT_TRUE(script.Boxes().empty()) << script.Boxes()[0].Text.toStdString();
    ASSERT_TRUE(v.Is_Loaded());
    EXPECT_TRUE(v.Holds_Log());
    EXPECT_EQ(v.pic_Title->text(), QStringLiteral("GRAPH OF LOGGED RPM DATA"));
    EXPECT_EQ(v.lbl_Time[0]->text(), QStringLiteral("0:0:0"));
    EXPECT_EQ(v.lbl_Footer->text(), QStringLiteral("Total Time: 0 min,0 sec,0 ms."));

    // Through Load, over a longer log, and saved again whole.
    const QString source = QDir(App_Path()).filePath(QStringLiteral("one.osl"));
    Write_Test_Log(source, one, 10, 4);
    Write_Long_Default_Log();
    v.Unload();
    Open_Viewer();
    script.Answer_File(source);
    Click(v.Pic_Load);
    EXPECT_TRUE(script.Boxes().empty()) << script.Boxes()[0].Text.toStdString();
    EXPECT_EQ(v.Caption(), QStringLiteral("Logged data of ") + source);
    EXPECT_EQ(v.Log_Viewer_Samples.size(), 1U);
    const QString copy = QDir(App_Path()).filePath(QStringLiteral("one copy.osl"));
    script.Answer_File(copy);
    Click(v.pic_Save);
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(File_Bytes(copy), File_Bytes(source));
}

TEST_F(Log_Viewer_Test, DamagedFilesAreRefusedWithAMessageAndNeverEndTheProgram)
{
    // Not a log (a map file), a log cut short, a header promising more samples.
    QByteArray whole = Encode_Log_File({}, Make_Log_Samples(50, Steady_Value));
    QByteArray promising = whole;
    promising[6] = char(200);
    const std::vector<std::pair<const char*, QByteArray>> damaged = {
        {"map file", QByteArray("0\r\n1\r\n2\r\n").repeated(700)},
        {"cut short", whole.left(whole.size() - 100)},
        {"count too large", promising},
        {"empty", QByteArray()},
    };
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        script.Clear();
        QFile file(Default_Log_File());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        Open_Viewer();
        ASSERT_EQ(script.Boxes().size(), 1U);
        EXPECT_TRUE(script.Boxes()[0].Text.startsWith(Invalid_Text));
        EXPECT_EQ(script.Boxes()[0].Icon, Box_Icon::Critical);
        EXPECT_FALSE(Viewer().Is_Loaded());
        EXPECT_TRUE(Main_Window().isVisible());
    }
}

TEST_F(Log_Viewer_Test, AnInvalidFileWhileALogIsShownKeepsTheShownLog)
{
    Write_Long_Default_Log();
    Open_Viewer();
    const QString caption = Viewer().Caption();

    // Loaded through Load: a map file is refused, the log stays.
    const QString map = QDir(App_Path()).filePath(QStringLiteral("Map1.kvt"));
    QFile file(map);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("12\r\n").repeated(2048));
    file.close();
    script.Answer_File(map);
    Click(Viewer().Pic_Load);
    ASSERT_EQ(script.File_Dialogs().size(), 1U);
    EXPECT_EQ(script.File_Dialogs()[0].Title, QStringLiteral("Load Ostrevane Logfile."));
    EXPECT_EQ(script.File_Dialogs()[0].Filter, QStringLiteral("Ostrevane Logfile (*.osl)|*.osl"));
    EXPECT_FALSE(script.File_Dialogs()[0].Save);
    ASSERT_EQ(script.Boxes().size(), 1U);
    EXPECT_TRUE(script.Boxes()[0].Text.startsWith(Invalid_Text));
    EXPECT_TRUE(Viewer().Is_Loaded());
    EXPECT_EQ(Viewer().Caption(), caption);
    EXPECT_EQ(Viewer().Log_Viewer_Last_Index, 9000);

    // A cancelled Load changes nothing and says nothing.
    script.Clear();
    Click(Viewer().Pic_Load);
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(Viewer().Caption(), caption);

    // The default file damaged meanwhile: one message, the log stays shown.
    ASSERT_TRUE(QFile::remove(Default_Log_File()));
    ASSERT_TRUE(QFile::copy(map, Default_Log_File()));
    Open_Viewer();
    ASSERT_EQ(script.Boxes().size(), 1U);
    EXPECT_TRUE(script.Boxes()[0].Text.startsWith(Invalid_Text));
    EXPECT_TRUE(Viewer().Is_Loaded());
    EXPECT_EQ(Viewer().Log_Viewer_Last_Index, 9000);
}

TEST_F(Log_Viewer_Test, ALogLoadedAndSavedAgainIsTheSameFileAndOverwritingAsksFirst)
{
    // Chip code 10's own list, lambda index 4, values that are no round numbers.
    const auto samples = Make_Log_Samples(777, [](int h, int c) { return 0.1F * static_cast<float>(h * (c + 3)); });
    const QString source = QDir(App_Path()).filePath(QStringLiteral("trip.osl"));
    Write_Test_Log(source, samples, 10, 4);
    Write_Long_Default_Log();
    Open_Viewer();
    script.Answer_File(source);
    Click(Viewer().Pic_Load);
    ASSERT_TRUE(script.Boxes().empty());
    EXPECT_EQ(Viewer().Caption(), QStringLiteral("Logged data of ") + source);
    EXPECT_EQ(Viewer().lst_Graph->item(0)->text(), QStringLiteral("RPM TRIG"));
    EXPECT_EQ(Viewer().Log_Viewer_Chip_Code, 10);

    const QString copy = QDir(App_Path()).filePath(QStringLiteral("copy.osl"));
    script.Answer_File(copy);
    Click(Viewer().pic_Save);
    ASSERT_EQ(script.File_Dialogs().size(), 2U);
    EXPECT_EQ(script.File_Dialogs()[1].Title, QStringLiteral("Save Ostrevane Logfile."));
    EXPECT_TRUE(script.File_Dialogs()[1].Save);
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(File_Bytes(copy), File_Bytes(source));

    // Over an existing file: No keeps it, Yes replaces it.
    const QByteArray other = File_Bytes(Default_Log_File());
    script.Answer_File(Default_Log_File());
    script.Answer(Box_Result::No);
    Click(Viewer().pic_Save);
    ASSERT_EQ(script.Boxes().size(), 1U);
    EXPECT_EQ(script.Boxes()[0].Text,
              QStringLiteral("Are u sure you want to Overwrite \r\n") + Default_Log_File() + QStringLiteral(" ?"));
    EXPECT_EQ(script.Boxes()[0].Buttons, Box_Buttons::Yes_No);
    EXPECT_EQ(File_Bytes(Default_Log_File()), other);

    script.Answer_File(Default_Log_File());
    script.Answer(Box_Result::Yes);
    Click(Viewer().pic_Save);
    EXPECT_EQ(File_Bytes(Default_Log_File()), File_Bytes(source));
}

TEST_F(Log_Viewer_Test, ASaveThatFailsSaysWhyAndLeavesTheOldFile)
{
    Write_Long_Default_Log();
    Open_Viewer();
    const QString folder = QDir(App_Path()).filePath(QStringLiteral("no such folder/x.osl"));
    script.Answer_File(folder);
    Click(Viewer().pic_Save);
    ASSERT_EQ(script.Boxes().size(), 1U);
    EXPECT_TRUE(script.Boxes()[0].Text.contains(QStringLiteral("x.osl"))) << script.Boxes()[0].Text.toStdString();
    EXPECT_FALSE(QFile::exists(folder));
    EXPECT_TRUE(Viewer().Is_Loaded());
}

TEST_F(Log_Viewer_Test, ARubberBandZoomsInAndZoomOutReturnsToTheScrolledLevel)
{
    Write_Long_Default_Log();
    Open_Viewer();
    frm_Log& v = Viewer();

    // A click without a drag, and a drag with no mode armed, push no level.
    Click(v.pic_ZoomIn);
    EXPECT_TRUE(v.Zoom_In_Mode);
    EXPECT_EQ(v.pic_ZoomIn->Look(), Command_Look::Pressed);
    Drag_On_Graph(120, 120);
    EXPECT_EQ(v.Zoom.Zoom_Depth(), 0);

    // Pixels 100 to 149 of 450 over 9000 samples: samples 2000 to 2980.
    Drag_On_Graph(100, 150);
    ASSERT_EQ(v.Zoom.Zoom_Depth(), 1);
    EXPECT_EQ(v.Zoom.Level().First_Sample, 2000);
    EXPECT_EQ(v.Zoom.Level().Last_Sample, 2980);
    EXPECT_EQ(v.Zoom.Level().First_Column, 918);
    EXPECT_EQ(v.Scroll->Max(), 3683);
    EXPECT_EQ(v.Scroll->Get_Value(), 918);
    EXPECT_EQ(v.Scroll->Get_Step(), 4);
    EXPECT_FALSE(v.Pic_Graph->Band_Visible());
    // Column 918 holds samples 1999 and 2000, alike: 1999 x 30 ms tells the
    // time. The mode stays armed.
    EXPECT_EQ(v.lbl_Time[0]->text(), QStringLiteral("0:59:970"));
    EXPECT_TRUE(v.Zoom_In_Mode);

    // The Right key scrolls by the bar's step and moves the bar with it.
    v.Pic_Graph->setFocus();
    QTest::keyClick(v.Pic_Graph, Qt::Key_Right);
    EXPECT_EQ(v.Zoom.First_Column(), 922);
    EXPECT_EQ(v.Scroll->Get_Value(), 922);

    // Zoom in again, then out: the first level shows from where it was scrolled.
    Drag_On_Graph(0, 300);
    ASSERT_EQ(v.Zoom.Zoom_Depth(), 2);
    Click(v.pic_ZoomOut);
    EXPECT_EQ(v.Zoom.Zoom_Depth(), 1);
    EXPECT_EQ(v.Zoom.First_Column(), 922);
    EXPECT_FALSE(v.Zoom_In_Mode);
    EXPECT_EQ(v.pic_ZoomIn->Look(), Command_Look::Normal);
    Click(v.pic_ZoomOut);
    Click(v.pic_ZoomOut); // at level 0 only the looks change
    EXPECT_EQ(v.Zoom.Zoom_Depth(), 0);
    EXPECT_EQ(v.lbl_Time[0]->text(), QStringLiteral("0:0:0"));
}

TEST_F(Log_Viewer_Test, TheReadCursorShowsEachCheckedChannelsValueAndTheSamplesTime)
{
    Write_Long_Default_Log();
    Open_Viewer();
    frm_Log& v = Viewer();
    Check_Channel(3, true);
    EXPECT_TRUE(v.Draw_Pending);
    EXPECT_TRUE(v.lbl_Draw_Button->isVisible());
    EXPECT_FALSE(v.lbl_Data[0]->isVisible());
    // Until Draw, Pointer does nothing.
    Click(v.pic_Cursor);
    EXPECT_FALSE(v.Read_Cursor_Mode);
    Click(v.pic_Go);
    EXPECT_FALSE(v.Draw_Pending);
    EXPECT_FALSE(v.lbl_Draw_Button->isVisible());

    EXPECT_EQ(v.pic_Title->text(), QStringLiteral("COMBINED GRAPH OF LOGGED DATA"));
    EXPECT_EQ(v.pic_Title->palette().color(QPalette::Window), QColor(200, 50, 50));
    for (QLabel* label : v.lbl_Val)
        EXPECT_EQ(label->text(), QStringLiteral("N/A"));
    EXPECT_EQ(v.lbl_Data[0]->text(), v.lst_Graph->item(0)->text());
    EXPECT_EQ(v.lbl_Data[1]->text(), v.lst_Graph->item(3)->text());
    // Channel 3 (12.5 of 24 volts: row 318 - 166) in swatch 1's colour.
    EXPECT_EQ(Graph_Pixel(100, 152), QColor(0, 192, 192));

    Click(v.pic_Cursor);
    ASSERT_TRUE(v.Read_Cursor_Mode);
    EXPECT_EQ(v.pic_Cursor->Look(), Command_Look::Pressed);
    QTest::mouseClick(v.Pic_Graph, Qt::LeftButton, {}, QPoint(200, 50));
    EXPECT_TRUE(v.Pic_Graph->Cursor_Visible());
    EXPECT_EQ(v.Pic_Graph->Cursor_X(), 200);
    EXPECT_EQ(Graph_Pixel(200, 300), QColor(0, 0, 128));
    // Column 200 holds samples 3990 to 4009; the peak is sample 4000 (2:0_0).
    EXPECT_EQ(v.lbl_Data_Value[0]->text(), QStringLiteral("13000rpm"));
    EXPECT_EQ(v.lbl_Data_Value[1]->text(), QStringLiteral("12.5v"));
    EXPECT_EQ(v.lbl_Time_Value->text(), QStringLiteral("2:0_0"));

    // The keys move the cursor a column at a time, inside the graph.
    v.Pic_Graph->setFocus();
    QTest::keyClick(v.Pic_Graph, Qt::Key_Right);
    EXPECT_EQ(v.Pic_Graph->Cursor_X(), 201);
    EXPECT_EQ(v.lbl_Data_Value[0]->text(), QStringLiteral("6500rpm"));
    QTest::mouseClick(v.Pic_Graph, Qt::LeftButton, {}, QPoint(450, 50));
    QTest::keyClick(v.Pic_Graph, Qt::Key_Right);
    EXPECT_EQ(v.Pic_Graph->Cursor_X(), 450);
    EXPECT_EQ(v.lbl_Time_Value->text(), QStringLiteral("4:29_700"));

    // Pointer again: the mode is off, the cursor hidden.
    Click(v.pic_Cursor);
    EXPECT_FALSE(v.Read_Cursor_Mode);
    EXPECT_FALSE(v.Pic_Graph->Cursor_Visible());
}

TEST_F(Log_Viewer_Test, ButtonsAnswerEnterAndShowTheirLooks)
{
    Write_Long_Default_Log();
    Open_Viewer();
    frm_Log& v = Viewer();
    for (Log_Command_Button* button : v.Command_Buttons())
        EXPECT_EQ(button->Look(), Command_Look::Normal);

    v.pic_Cursor->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(v.pic_Cursor->Look(), Command_Look::Hover);
    QTest::keyClick(v.pic_Cursor, Qt::Key_Return);
    EXPECT_TRUE(v.Read_Cursor_Mode);
    EXPECT_EQ(v.pic_Cursor->Look(), Command_Look::Hover);
    // Leaving it shows it pressed while its mode is armed.
    v.pic_ZoomIn->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(v.pic_Cursor->Look(), Command_Look::Pressed);
    EXPECT_EQ(v.pic_ZoomIn->Look(), Command_Look::Hover);
    QTest::keyClick(v.pic_ZoomIn, Qt::Key_Return);
    EXPECT_TRUE(v.Zoom_In_Mode);
    EXPECT_FALSE(v.Read_Cursor_Mode);
    EXPECT_EQ(v.pic_Cursor->Look(), Command_Look::Normal);

    // Enter on Draw redraws; on Load it opens the load dialog.
    Check_Channel(1, true);
    ASSERT_TRUE(v.Draw_Pending);
    QTest::keyClick(v.pic_Go, Qt::Key_Return);
    EXPECT_FALSE(v.Draw_Pending);
    QTest::keyClick(v.Pic_Load, Qt::Key_Return);
    EXPECT_EQ(script.File_Dialogs().size(), 1U);
    EXPECT_EQ(v.Pic_Load->Look(), Command_Look::Hover);
}

TEST_F(Log_Viewer_Test, EscClosesTheViewerFromAnyControl)
{
    Write_Long_Default_Log();
    for (const char* where : {"list", "graph", "button"}) {
        SCOPED_TRACE(where);
        Open_Viewer();
        ASSERT_TRUE(Viewer().Is_Loaded());
        QWidget* target = Viewer().lst_Graph;
        if (QByteArray(where) == "graph")
            target = Viewer().Pic_Graph;
        else if (QByteArray(where) == "button")
            target = Viewer().pic_Save;
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(Viewer().Is_Loaded());
    }
    // The next opening finds the last load again.
    Open_Viewer();
    EXPECT_EQ(Viewer().Log_Viewer_Last_Index, 9000);
}

TEST_F(Log_Viewer_Test, ARecordingThatCouldNotBeWrittenIsShownAndCanBeSavedElsewhere)
{
    // A recording of 3 samples whose save failed.
    Realtime_Recorder.Start(0);
    Live_Frame.Chip_Code = 50;
    for (int i = 0; i < 3; ++i)
        Realtime_Recorder.Tick(30 * i);
    Realtime_Recorder.Stop();
    ASSERT_FALSE(Realtime_Recorder.Save(QDir(App_Path()).filePath(QStringLiteral("none/x.osl"))).isEmpty());
    ASSERT_TRUE(Realtime_Recorder.Unsaved());

    Open_Viewer();
    ASSERT_TRUE(Viewer().Is_Loaded());
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(Viewer().Log_Viewer_Last_Index, 2);
    const QString elsewhere = QDir(App_Path()).filePath(QStringLiteral("kept.osl"));
    script.Answer_File(elsewhere);
    Click(Viewer().pic_Save);
    EXPECT_FALSE(Realtime_Recorder.Unsaved());
    EXPECT_EQ(Viewer().Caption(), QStringLiteral("Logged data of ") + elsewhere);
    const auto read = Read_Log_File(elsewhere);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Samples.size(), 3U);
}

} // namespace

namespace {

TEST_F(Log_Viewer_Test, ValuesFarOutsideTheScaleAreClippedToTheGraph)
{
    // Engine speed 6500, but a huge, a negative, an infinite and a NaN reading.
    Write_Test_Log(Default_Log_File(), Make_Log_Samples(451, [](int h, int c) {
                       if (c != 0)
                           return 1.0F;
                       switch (h) {
                       case 100:
                           return 1e30F;
                       case 200:
                           return -5e9F;
                       case 300:
                           return std::numeric_limits<float>::infinity();
                       case 400:
                           return std::numeric_limits<float>::quiet_NaN();
                       default:
                           return 6500.0F;
                       }
                   }));
    Open_Viewer();
    ASSERT_TRUE(Viewer().Is_Loaded());
    EXPECT_TRUE(script.Boxes().empty());
    const QColor trace(64, 64, 64);
    // So steep a spike is seen only beside its column (at x 99 and 101 for
    // sample 100), from the steady row to the edge it leaves by.
    for (const int x : {99, 101, 299, 301}) {
        EXPECT_EQ(Graph_Pixel(x, 0), trace) << x;
        EXPECT_EQ(Graph_Pixel(x, 80), trace) << x;
    }
    for (const int x : {199, 201}) {
        EXPECT_EQ(Graph_Pixel(x, 318), trace) << x;
        EXPECT_EQ(Graph_Pixel(x, 250), trace) << x;
    }
    EXPECT_EQ(Graph_Pixel(150, 159), trace);
    EXPECT_EQ(Graph_Pixel(152, 100), QColor(255, 255, 255));
}

} // namespace
