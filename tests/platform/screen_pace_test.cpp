#include <functional>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QThread>
#include <QWidget>

#include "platform/screen_pace.h"
#include "support/label_recorder.h"
#include "support/wait_bound.h"

namespace {

bool Serve_Until(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(Wait_Bound(10000));
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A window of two labels as a screen has them, shown and paced.
class Screen_Pace_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(200, 100);
        value = new QLabel(QStringLiteral("start"), &window);
        value->setGeometry(10, 10, 80, 20);
        other = new QLabel(QStringLiteral("other"), &window);
        other->setGeometry(10, 40, 80, 20);
        window.show();
        ASSERT_TRUE(Serve_Until([this] { return window.isVisible(); }));
        QCoreApplication::processEvents();
        pace = new Screen_Pace(&window);
    }
    QWidget window;
    Screen_Pace* pace = nullptr;
    QLabel* value = nullptr;
    QLabel* other = nullptr;
};

TEST_F(Screen_Pace_Test, ALabelChangedOnEveryFrameShowsAtOnceThenAtThePaceAndEndsOnItsNewestText)
{
    Label_Recorder shown(value);
    Label_Recorder other_shown(other);
    // The first change after a quiet spell shows at the next serving.
    value->setText(QStringLiteral("0"));
    QCoreApplication::processEvents();
    ASSERT_EQ(shown.Texts, QStringList{QStringLiteral("0")});

    // Changes faster than the screen's pace: the newest is shown once the
    // interval ends, with nothing more asked of the window.
    constexpr int Frames = 200;
    for (int frame = 1; frame < Frames; ++frame) {
        value->setText(QString::number(frame));
        if (frame == Frames / 2)
            other->setText(QStringLiteral("moved"));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(Serve_Until([&] { return shown.Texts.last() == QString::number(Frames - 1); }))
        << shown.Texts.join(' ').toStdString();
    EXPECT_LT(shown.Texts.size(), Frames / 4) << shown.Texts.join(' ').toStdString();
    // A label changed once within the burst is shown too.
    EXPECT_EQ(other_shown.Texts.last(), QStringLiteral("moved"));
}

TEST_F(Screen_Pace_Test, ARepaintAskedForAtOnceIsShownAtOnceWithEverythingHeld)
{
    Label_Recorder shown(value);
    Label_Recorder other_shown(other);
    value->setText(QStringLiteral("0"));
    QCoreApplication::processEvents();
    // Within the interval: held.
    other->setText(QStringLiteral("held"));
    QCoreApplication::sendPostedEvents();
    // A write or transfer that holds the event loop shows its label at once,
    // and what was held with it.
    value->setText(QStringLiteral("writing"));
    Repaint_Now(value);
    EXPECT_EQ(shown.Texts.last(), QStringLiteral("writing"));
    EXPECT_EQ(other_shown.Texts.last(), QStringLiteral("held"));
}

// Counts the events of one type an object receives.
class Event_Count : public QObject {
public:
    Event_Count(QObject* object, QEvent::Type type) : type_(type) { object->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type_)
            ++Count;
        return false;
    }
    int Count = 0;

private:
    QEvent::Type type_;
};

TEST_F(Screen_Pace_Test, APacedTextAndMoveShowTheNewestWithinAnIntervalAndAnUnchangedOneCostsNoPaint)
{
    Label_Recorder shown(value);
    QWidget* marker = other;
    // The first change after a quiet spell shows at the next serving.
    Set_Paced_Text(value, QStringLiteral("0"));
    QCoreApplication::processEvents();
    ASSERT_EQ(shown.Texts, QStringList{QStringLiteral("0")});

    // A read-out and a marker changed on every frame: the label takes its
    // text only when the window paints, and ends on the newest.
    constexpr int Frames = 200;
    for (int frame = 1; frame < Frames; ++frame) {
        Set_Paced_Text(value, QString::number(frame));
        Move_Paced(marker, QPoint(10 + frame % 50, 40));
        EXPECT_EQ(Paced_Text(value), QString::number(frame));
        EXPECT_EQ(Paced_Position(marker), QPoint(10 + frame % 50, 40));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(Serve_Until([&] { return value->text() == QString::number(Frames - 1); }));
    ASSERT_TRUE(Serve_Until([&] { return shown.Texts.last() == QString::number(Frames - 1); }))
        << shown.Texts.join(' ').toStdString();
    EXPECT_LT(shown.Texts.size(), Frames / 4) << shown.Texts.join(' ').toStdString();
    ASSERT_TRUE(Serve_Until([&] { return marker->pos() == QPoint(10 + (Frames - 1) % 50, 40); }));

    // Unchanged values ask for nothing. Once the interval has run out, a
    // paint asked for would come at the next serving: none comes.
    QDeadlineTimer interval(2 * Screen_Show_Interval_Ms);
    while (!interval.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Event_Count value_paints(value, QEvent::Paint);
    Event_Count window_paints(&window, QEvent::Paint);
    for (int frame = 0; frame < 20; ++frame) {
        Set_Paced_Text(value, QString::number(Frames - 1));
        Move_Paced(marker, marker->pos());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(value_paints.Count, 0);
    EXPECT_EQ(window_paints.Count, 0);

    // A text made from a value: made when the window paints, for its newest
    // value, not on every frame.
    int made = 0;
    Event_Count made_paints(value, QEvent::Paint);
    for (int frame = 0; frame < Frames; ++frame) {
        Set_Paced_Text(value, [&made, frame] {
            ++made;
            return QStringLiteral("v%1").arg(frame);
        });
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(Paced_Text(value), QStringLiteral("v%1").arg(Frames - 1));
    ASSERT_TRUE(Serve_Until([&] { return shown.Texts.last() == QStringLiteral("v%1").arg(Frames - 1); }))
        << shown.Texts.join(' ').toStdString();
    // For each paint: once when the value first changed after the last
    // paint and once for the paint; and once for the look above.
    EXPECT_LE(made, 2 * made_paints.Count + 3);

    // A label not shown takes its text at once.
    value->hide();
    Set_Paced_Text(value, QStringLiteral("hidden"));
    EXPECT_EQ(value->text(), QStringLiteral("hidden"));
}

TEST_F(Screen_Pace_Test, WorkAskedForOnEveryFrameRunsOnceAnIntervalOnTheNewestValue)
{
    int newest = 0;
    Paced_Work work(value, [&] {
        const QString text = QString::number(newest);
        if (value->text() != text)
            value->setText(text);
    });
    Label_Recorder shown(value);
    // The first request after a quiet spell runs at the next serving.
    newest = 1;
    work.Request();
    EXPECT_TRUE(work.Pending());
    QCoreApplication::processEvents();
    EXPECT_EQ(work.Runs(), 1);
    ASSERT_EQ(shown.Texts, QStringList{QStringLiteral("1")});

    constexpr int Frames = 200;
    for (int frame = 2; frame <= Frames; ++frame) {
        newest = frame;
        work.Request();
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(Serve_Until([&] { return shown.Texts.last() == QString::number(Frames); }))
        << shown.Texts.join(' ').toStdString();
    EXPECT_FALSE(work.Pending());
    EXPECT_LT(work.Runs(), Frames / 4);

    // A key that acts on what is shown runs it at once; asked for again with
    // nothing changed, it repaints nothing.
    newest = Frames + 1;
    work.Request();
    work.Flush();
    EXPECT_EQ(value->text(), QString::number(Frames + 1));
    const qsizetype painted = shown.Texts.size();
    const int64_t runs = work.Runs();
    work.Request();
    ASSERT_TRUE(Serve_Until([&] { return work.Runs() > runs; }));
    ASSERT_TRUE(Serve_Until([&] { return shown.Texts.last() == QString::number(Frames + 1); }));
    EXPECT_EQ(shown.Texts.size(), painted + 1);
    work.Request();
    ASSERT_TRUE(Serve_Until([&] { return work.Runs() > runs + 1; }));
    EXPECT_EQ(shown.Texts.size(), painted + 1);
}

TEST(Paced_Work_Test, WorkOfAWindowWithoutAPaceRunsAtOnce)
{
    QWidget window;
    int runs = 0;
    Paced_Work work(&window, [&] { ++runs; });
    work.Request();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(work.Pending());
}

TEST_F(Screen_Pace_Test, TellsHowSoonAShownWindowCanShowAChangeAgain)
{
    // Never shown at its pace yet: at once.
    EXPECT_EQ(Screen_Pace::Ms_To_Next_Show(), 0);
    value->setText(QStringLiteral("shown"));
    QCoreApplication::processEvents();
    // Just shown: the rest of the interval.
    const int after_show = Screen_Pace::Ms_To_Next_Show();
    EXPECT_GT(after_show, 0);
    EXPECT_LE(after_show, Screen_Show_Interval_Ms);
    ASSERT_TRUE(Serve_Until([] { return Screen_Pace::Ms_To_Next_Show() == 0; }));
    // A hidden window shows nothing: no paced window is shown.
    window.hide();
    EXPECT_EQ(Screen_Pace::Ms_To_Next_Show(), -1);
}

TEST_F(Screen_Pace_Test, AShowWakesTheProgramOnlyForWhatItShows)
{
    int newest = 0;
    Paced_Work work(value, [&] { value->setText(QString::number(newest)); });
    Label_Recorder shown(value);
    Event_Count pace_wakes(pace, QEvent::Timer);
    // Shown at once after a quiet spell; the label the work changed asks for
    // a paint of its own, which that same show takes in: nothing is left to
    // wake the window an interval later.
    newest = 1;
    work.Request();
    ASSERT_TRUE(Serve_Until([&] { return !shown.Texts.isEmpty(); }));
    QDeadlineTimer quiet(3 * Screen_Show_Interval_Ms);
    while (!quiet.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(pace_wakes.Count, 0);
    EXPECT_EQ(shown.Texts, QStringList{QStringLiteral("1")});

    // A change within the interval is held for its end; other work asked
    // for when that end is due within the early margin is shown at once with
    // it, in the same wake.
    newest = 2;
    work.Request();
    QCoreApplication::processEvents();
    ASSERT_EQ(shown.Texts.size(), 2) << "the quiet spell ended: shown at once";
    newest = 3;
    work.Request();
    QCoreApplication::processEvents();
    ASSERT_EQ(shown.Texts.size(), 2) << "held";
    Paced_Work other_work(other, [&] { other->setText(QStringLiteral("late")); });
    Label_Recorder other_shown(other);
    while (Screen_Pace::Ms_To_Next_Show() > Screen_Show_Early_Ms - 1)
        QThread::usleep(200);
    other_work.Request();
    ASSERT_TRUE(Serve_Until([&] { return !other_shown.Texts.isEmpty(); }));
    EXPECT_EQ(shown.Texts.last(), QStringLiteral("3"));
    EXPECT_EQ(pace_wakes.Count, 0);
}

} // namespace
