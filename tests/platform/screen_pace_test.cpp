#include <algorithm>
#include <functional>
#include <utility>
#include <vector>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QElapsedTimer>
#include <QTimer>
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

TEST_F(Screen_Pace_Test, TellsHowSoonTheNextBeatComes)
{
    const int to_beat = Screen_Pace::Ms_To_Next_Beat();
    EXPECT_GE(to_beat, 0);
    EXPECT_LE(to_beat, Screen_Show_Interval_Ms);
    // A hidden window shows nothing: no paced window is shown.
    window.hide();
    EXPECT_EQ(Screen_Pace::Ms_To_Next_Beat(), -1);
}

// Notes the time of each paint of a label and the text it painted.
class Paint_Times : public QObject {
public:
    Paint_Times(QLabel* label, const QElapsedTimer& clock) : label_(label), clock_(clock)
    {
        label->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            At.emplace_back(label_->text(), clock_.nsecsElapsed());
        return false;
    }
    std::vector<std::pair<QString, qint64>> At;

private:
    QLabel* label_;
    const QElapsedTimer& clock_;
};

TEST_F(Screen_Pace_Test, WhatChangesBetweenBeatsIsShownAtTheBeatWithWhatTheKeyPollChangesInItsWake)
{
    // The line's frames change one label every few milliseconds; the key
    // poll (a coarse timer at the beat's interval, as the program has it)
    // changes the other.
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> beats;
    QObject beat_owner;
    Screen_Pace::At_Each_Beat(&beat_owner, [&] { beats.push_back(clock.nsecsElapsed()); });
    int frame = 0;
    Paced_Work frame_work(value, [&] { value->setText(QString::number(frame)); });
    QTimer line;
    line.setTimerType(Qt::PreciseTimer);
    QObject::connect(&line, &QTimer::timeout, [&] {
        ++frame;
        frame_work.Request();
    });
    std::vector<qint64> polls;
    QTimer poll;
    poll.setTimerType(Qt::CoarseTimer);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        polls.push_back(clock.nsecsElapsed());
        other->setText(QString::number(polls.size()));
    });
    line.start(7);
    poll.start(Screen_Show_Interval_Ms);
    // Coarse timers of one interval come to one boundary within a second.
    QDeadlineTimer settle(1500);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    Paint_Times value_paints(value, clock);
    Paint_Times poll_paints(other, clock);
    const size_t first_poll = polls.size();
    // A second, or as long as a busy machine takes to serve a dozen polls.
    QDeadlineTimer watch(1000);
    QDeadlineTimer longest(Wait_Bound(10000));
    while ((!watch.hasExpired() || polls.size() - first_poll < 12 || value_paints.At.size() < 12) && !longest.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    line.stop();
    poll.stop();

    // Shows come at the beat only: each paint of the frames' label follows a
    // beat closely, and the poll's change is painted in its own tick's wake,
    // not held for the next beat. A very busy machine delays some; held for
    // the next beat, none would be.
    auto after_a_beat = [&beats](qint64 at) {
        const auto next = std::upper_bound(beats.begin(), beats.end(), at);
        return next != beats.begin() && at - *(next - 1) < 10'000'000;
    };
    int value_on_beat = 0;
    for (const auto& [text, at] : value_paints.At)
        value_on_beat += after_a_beat(at) ? 1 : 0;
    int poll_in_its_wake = 0;
    for (size_t tick = first_poll; tick < polls.size(); ++tick) {
        const QString text = QString::number(tick + 1);
        const auto painted = std::find_if(poll_paints.At.begin(), poll_paints.At.end(),
                                          [&](const auto& paint) { return paint.first == text; });
        poll_in_its_wake += painted != poll_paints.At.end() && painted->second - polls[tick] < 10'000'000
                                    && after_a_beat(painted->second)
                                ? 1
                                : 0;
    }
    const int polled = static_cast<int>(polls.size() - first_poll);
    ASSERT_GE(polled, 10);
    ASSERT_GE(value_paints.At.size(), 10u);
    EXPECT_GT(value_on_beat * 2, static_cast<int>(value_paints.At.size()));
    EXPECT_GT(poll_in_its_wake * 2, polled);
    EXPECT_LE(static_cast<int>(value_paints.At.size()), polled + 2); // no show between beats
}

} // namespace
