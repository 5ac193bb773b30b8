/*
 * Exercises message boxes, file dialogs and beeps on two levels. In the first tests a live
 * Dialog_Script takes the calls, answers them from its queues and records what was asked. The
 * Real_Dialogs tests clear both handlers, so the same functions open Qt's dialogs. Such a call
 * does not return until its dialog closes, so the action that closes it must be registered
 * beforehand with When_Shown. The handlers are shared by the whole process, which is why the
 * fixture installs a default script again after each test.
 */
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/dialogs.h"
#include "support/dialog_script.h"

namespace {

TEST(Dialog_Script, Unanswered_Boxes_Get_Their_First_Button)
{
    Dialog_Script script;
    EXPECT_EQ(Message_Box("a", Box_Buttons::Ok), Box_Result::Ok);
    EXPECT_EQ(Message_Box("b", Box_Buttons::Ok_Cancel), Box_Result::Ok);
    EXPECT_EQ(Message_Box("c", Box_Buttons::Abort_Retry_Ignore), Box_Result::Abort);
    EXPECT_EQ(Message_Box("d", Box_Buttons::Yes_No_Cancel), Box_Result::Yes);
    EXPECT_EQ(Message_Box("e", Box_Buttons::Yes_No), Box_Result::Yes);
    EXPECT_EQ(Message_Box("f", Box_Buttons::Retry_Cancel), Box_Result::Retry);
    // Boxes answered by default are recorded like any other, hence all six.
    EXPECT_EQ(script.Boxes().size(), 6u);
}

TEST(Dialog_Script, Answers_In_Order_And_Records_What_Was_Shown)
{
    // Two answers are queued for three boxes. The third finds the queue empty and gets Yes, the
    // first button of its set.
    Dialog_Script script;
    script.Answer(Box_Result::No);
    script.Answer(Box_Result::Cancel);
    EXPECT_EQ(Message_Box("Are you sure?", Box_Buttons::Yes_No, Box_Icon::Question), Box_Result::No);
    EXPECT_EQ(Message_Box("Again?", Box_Buttons::Yes_No_Cancel, Box_Icon::Exclamation, "Title "), Box_Result::Cancel);
    EXPECT_EQ(Message_Box("Third", Box_Buttons::Yes_No), Box_Result::Yes);
    // ASSERT stops the test here, because the indexing below would run past the end of a shorter
    // list.
    ASSERT_EQ(script.Boxes().size(), 3u);
    EXPECT_EQ(script.Boxes()[0].Text, "Are you sure?");
    EXPECT_EQ(script.Boxes()[0].Title, "Ostrevane"); // untitled
    EXPECT_EQ(script.Boxes()[0].Icon, Box_Icon::Question);
    // The trailing blank of a given title is kept.
    EXPECT_EQ(script.Boxes()[1].Title, "Title ");
    EXPECT_EQ(script.Boxes()[1].Buttons, Box_Buttons::Yes_No_Cancel);

    Beep();
    Beep();
    EXPECT_EQ(script.Beeps(), 2);

    // File dialogs are answered through a call of their own, with a path instead of a button.
    script.Answer_File("/tmp/a.kvt");
    File_Dialog_Request request;
    request.Save = true;
    request.Title = "Save to file.";
    request.Filter = "Map (*.kvt)|*.kvt";
    EXPECT_EQ(File_Dialog(request), "/tmp/a.kvt");
    EXPECT_EQ(File_Dialog(request), QString()); // nothing queued: cancelled
    // The cancelled dialog is recorded too, so one queued answer still leaves two entries.
    ASSERT_EQ(script.File_Dialogs().size(), 2u);
    EXPECT_TRUE(script.File_Dialogs()[0].Save);
    EXPECT_EQ(script.File_Dialogs()[0].Title, "Save to file.");

    script.Clear();
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_TRUE(script.File_Dialogs().empty());
    EXPECT_EQ(script.Beeps(), 0);
}

// Calls go to the newest living script. An answer queued in the outer script waits there while the
// inner one is active, and neither sees the other's boxes or beeps.
TEST(Dialog_Script, Scripts_Stack_And_Unstack)
{
    // Held by pointer so that it can be destroyed before a script created after it, which plain
    // scoping would not allow.
    auto outer = std::make_unique<Dialog_Script>();
    outer->Answer(Box_Result::No);
    {
        Dialog_Script inner;
        inner.Answer(Box_Result::Cancel);
        EXPECT_EQ(Message_Box("inner", Box_Buttons::Yes_No_Cancel), Box_Result::Cancel);
        Beep();
        EXPECT_EQ(inner.Boxes().size(), 1u);
        EXPECT_EQ(inner.Beeps(), 1);
    }
    EXPECT_EQ(Message_Box("outer", Box_Buttons::Yes_No), Box_Result::No);
    ASSERT_EQ(outer->Boxes().size(), 1u);
    EXPECT_EQ(outer->Boxes()[0].Text, "outer");
    EXPECT_EQ(outer->Beeps(), 0);

    // Out of order: the outer one goes first, the inner one stays active.
    auto inner = std::make_unique<Dialog_Script>();
    outer.reset();
    Message_Box("still inner");
    EXPECT_EQ(inner->Boxes().size(), 1u);
    inner.reset();
    // The default script is at the bottom and answers from then on.
    EXPECT_EQ(Message_Box("default", Box_Buttons::Retry_Cancel), Box_Result::Retry);
}

TEST(Qt_Name_Filters, Convert_The_Program_Filter_Form)
{
    // The program form alternates description and patterns, divided by bars. "*.*" turns into "*"
    // in both places, because as a Qt wildcard it would demand a dot in the name.
    EXPECT_EQ(Qt_Name_Filters("Map (*.kvt)|*.kvt|All Files (*.*)|*.*"),
              (QStringList{"Map (*.kvt)", "All Files (*)"}));
    // The description already ends in its patterns, so they are not appended a second time.
    EXPECT_EQ(Qt_Name_Filters("KV Corvantis ECU map file (*.kvl)|*.kvl"),
              QStringList{"KV Corvantis ECU map file (*.kvl)"});
    // Without patterns in the description they are added in brackets: trimmed, divided by blanks,
    // in their own letter case, and with the repeated *.osl dropped.
    EXPECT_EQ(Qt_Name_Filters("Logs|*.osl; *.TXT;*.osl"), QStringList{"Logs (*.osl *.TXT)"});
    EXPECT_EQ(Qt_Name_Filters("Ostrevane Help File (Ostrevane.HLP)|Ostrevane.HLP"),
              QStringList{"Ostrevane Help File (Ostrevane.HLP)"});
    EXPECT_EQ(Qt_Name_Filters(""), QStringList{});
    EXPECT_EQ(Qt_Name_Filters("Odd|"), QStringList{}); // a description without patterns
}

// Shows the real dialogs: the seam's handlers are lifted for the test and put
// back afterwards. A timer acts on the modal dialog as a user would.
class Real_Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        Set_Message_Box_Handler({});
        Set_File_Dialog_Handler({});
    }
    // GoogleTest runs this even after a failed ASSERT, so a later test does not meet a real dialog
    // that nobody closes.
    void TearDown() override { Dialog_Script::Install_Default(); }

    // Must be called before the blocking call. The dialog's own event loop then delivers the
    // ticks, every 10 ms, until the active modal widget is a Dialog. A callback may capture the
    // test's locals by reference, since the test is still waiting inside the blocking call when it
    // runs.
    template <typename Dialog>
    void When_Shown(std::function<void(Dialog*)> act)
    {
        // The timer has to outlive this function, so it belongs to the application and deletes
        // itself once it has found the dialog.
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
            if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
                // Stopped before act runs, because act may process events itself, as Listed_Files
                // does, and must not be started again by another tick. The deletion is deferred
                // because the timer is still emitting its signal.
                poll->stop();
                poll->deleteLater();
                act(dialog);
            }
        });
        poll->start(10);
    }
};

TEST_F(Real_Dialogs, Message_Box_Shows_Title_Icon_And_Buttons)
{
    // Shows that the callback ran; otherwise the checks inside it could be skipped unnoticed.
    bool seen = false;
    When_Shown<QMessageBox>([&seen](QMessageBox* box) {
        seen = true;
        EXPECT_EQ(box->windowTitle(), "Ostrevane");
        EXPECT_EQ(box->text(), "Save changes?");
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(Message_Box("Save changes?", Box_Buttons::Yes_No_Cancel, Box_Icon::Exclamation), Box_Result::No);
    EXPECT_TRUE(seen);

    When_Shown<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), "Port");
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
        box->button(QMessageBox::Ignore)->click();
    });
    EXPECT_EQ(Message_Box("No port", Box_Buttons::Abort_Retry_Ignore, Box_Icon::Critical, "Port"), Box_Result::Ignore);

    // Escape counts as Cancel where the box has such a button, although Ok is the first.
    When_Shown<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(Message_Box("Escape", Box_Buttons::Ok_Cancel), Box_Result::Cancel);

    When_Shown<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
        QTest::keyClick(box, Qt::Key_Return); // the default (first) button
    });
    EXPECT_EQ(Message_Box("Enter", Box_Buttons::Retry_Cancel), Box_Result::Retry);
}

TEST_F(Real_Dialogs, A_Box_Of_A_Short_Text_Is_Wide_Enough_For_Its_Whole_Title)
{
    // A box sizes itself by its contents, while the title is drawn in the window's bar, so a short
    // text alone could leave the title cut off.
    QFont title_font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    title_font.setBold(true);
    const QFontMetrics metrics(title_font);
    const struct {
        const char* text;
        const char* title; // empty: the program's own
    } cases[] = {{"Boot Error ", ""}, {"Boot Error ", "A title far longer than the text of its box"}};
    for (const auto& c : cases) {
        // Mirrors what the box does with an empty title: the program's name is shown and has to
        // fit.
        const QString title = *c.title ? QString::fromLatin1(c.title) : QStringLiteral("Ostrevane");
        int width = 0;
        When_Shown<QMessageBox>([&width](QMessageBox* box) {
            width = box->width();
            box->button(QMessageBox::Ok)->click();
        });
        Message_Box(QString::fromLatin1(c.text), Box_Buttons::Ok, Box_Icon::Information, QString::fromLatin1(c.title));
        // The title, and beside it the bar's icon and three buttons at least.
        EXPECT_GE(width, metrics.horizontalAdvance(title) + 4 * metrics.height()) << c.title;
    }
}

TEST_F(Real_Dialogs, File_Dialog_Is_Qt_Own_With_Filters_And_Title)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("MAP1.KVT");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    When_Shown<QFileDialog>([&](QFileDialog* dialog) {
        // The widget lookup below depends on this, since a native dialog has no Qt child widgets
        // to find.
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog->windowTitle(), "Load map.");
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog->nameFilters(), (QStringList{"Map (*.kvt)", "All Files (*)"}));
        // Filter_Index counts from one, so 2 selects the second filter.
        EXPECT_EQ(dialog->selectedNameFilter(), "All Files (*)");
        // Compared in canonical form, because the temporary folder may be reached through a
        // symbolic link.
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
        // Typed into the name field as a user would: selectFile() leaves the
        // field alone whenever it already has the focus.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // The dialog has to be closed on this path as well, or File_Dialog would never return.
        if (!name) {
            ADD_FAILURE() << "no file name field";
            dialog->reject();
            return;
        }
        name->setText(path);
        // QFileDialog declares accept() protected, so it is invoked by its slot name.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    File_Dialog_Request request;
    request.Title = "Load map.";
    request.Filter = "Map (*.kvt)|*.kvt|All Files (*.*)|*.*";
    request.Filter_Index = 2;
    request.Initial_Dir = dir.path();
    EXPECT_EQ(QFileInfo(File_Dialog(request)).canonicalFilePath(), QFileInfo(path).canonicalFilePath());

    When_Shown<QFileDialog>([](QFileDialog* dialog) {
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        // Qt does not ask before an existing file is chosen, so a caller that wants the question
        // has to ask it.
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(dialog->selectedNameFilter(), "Map (*.kvt)");
        dialog->reject();
    });
    // The request is reused, so its two filters and the folder still apply to the save dialog.
    request.Save = true;
    request.Filter_Index = 7; // out of range: Qt's first filter
    EXPECT_EQ(File_Dialog(request), QString());
}

// The files a shown dialog lists, once it lists at least `expected` (the
// folder is read in the background) and a moment later, so that a file listed
// late is not missed.
QStringList Listed_Files(QFileDialog* dialog, int expected)
{
    // The view is found by the object name Qt gives it. If the lookup fails, the empty result
    // makes the caller's comparison fail.
    auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    if (!list)
        return {};
    const auto listed = [list] {
        QStringList names;
        const QModelIndex folder = list->rootIndex();
        for (int row = 0; row < list->model()->rowCount(folder); ++row) {
            const QModelIndex entry = list->model()->index(row, 0, folder);
            // A name filter may leave entries in the model but disabled or hidden; those do not
            // count as listed.
            if (entry.flags().testFlag(Qt::ItemIsEnabled) && !list->isRowHidden(row))
                names << entry.data().toString();
        }
        // Sorting removes the dependence on folder order. It compares character codes, so capitals
        // come first: "OSTREVANE.HLP" before "Ostrevane.hlp".
        names.sort();
        return names;
    };
    QElapsedTimer timer;
    timer.start();
    // Events must be processed here, or the background reader's results would never reach the
    // model. The wait ends after 3 seconds, so missing files produce a failed comparison and not a
    // hang.
    while (listed().size() < expected && timer.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qWait(100);
    return listed();
}

TEST_F(Real_Dialogs, File_Dialog_Lists_Files_Whatever_The_Case_Of_Their_Names)
{
    // The first two names are separate files only where the file system distinguishes case.
    // "Ostrevane.hlp.old" checks that a pattern has to match the whole name.
    QTemporaryDir dir;
    for (const char* name :
         {"Ostrevane.hlp", "OSTREVANE.HLP", "Ostrevane.hlp.old", "MAP1.KVT", "map2.kvt", "notes.txt"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    File_Dialog_Request request;
    request.Initial_Dir = dir.path();

    QStringList listed;
    When_Shown<QFileDialog>([&listed](QFileDialog* dialog) {
        listed = Listed_Files(dialog, 2);
        dialog->reject();
    });
    request.Filter = "Ostrevane Help File (Ostrevane.HLP)|Ostrevane.HLP";
    File_Dialog(request);
    EXPECT_EQ(listed.join(' ').toStdString(), "OSTREVANE.HLP Ostrevane.hlp");

    // When_Shown serves one dialog only, so the second call needs its own registration.
    When_Shown<QFileDialog>([&listed](QFileDialog* dialog) {
        listed = Listed_Files(dialog, 2);
        dialog->reject();
    });
    request.Filter = "Map (*.kvt)|*.kvt";
    File_Dialog(request);
    EXPECT_EQ(listed.join(' ').toStdString(), "MAP1.KVT map2.kvt");
}

} // namespace
