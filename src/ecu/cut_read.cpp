#include "ecu/cut_read.h"

#include <algorithm>
#include <optional>
#include <QString>

#include "core/debug_log.h"
#include "core/shutdown.h"
#include "ecu/deadline.h"
#include "ecu/ecu_port.h"
#include "ecu/serial_link.h"
#include "platform/clock.h"
#include "platform/com_port_table.h"
#include "platform/comm_port.h"

namespace {

// Questions beyond the characters left: answers lost on the line are asked
// for again.
constexpr int64_t Lost_Answer_Margin = 8;
// The ECU answers a "." within a few milliseconds; a question unanswered
// this long was lost on the line, or its answer was.
constexpr int Answer_Wait_Ms = 300;
// Questions unanswered in a row: nothing inside a read answers on this line.
constexpr int Most_Missing_In_Row = 3;
// Silence asked of the line before the first question: an ECU that streams
// fills it with its frames at any speed.
constexpr int Silence_Before_First_Ms = 100;
// Near the end of the read a question goes only once the line has stayed
// quiet this long: an ECU whose read has ended streams its frames at once.
constexpr int Quiet_Before_Ask_Ms = 30;
// The event queue is served at least this often.
constexpr int Serve_Every_Ms = 15;

std::optional<Cut_Read> noted;

// Asks for the rest of a read in lock step and drops the answers.
class Read_Finisher {
public:
    Read_Finisher(Ecu_Port& end, int64_t left) : end_(end), left_(left) {}

    Read_Finish Run()
    {
        if (const std::optional<Read_Finish> end = Unless_Quiet(Deadline::In(Silence_Before_First_Ms), Read_Finish::Streaming))
            return *end;
        if (!Ask())
            return Read_Finish::Cut;
        for (;;) {
            if (!Serve())
                return Read_Finish::Cut;
            const int waiting = end_.Bytes_Waiting();
            if (waiting > asked_ - answered_)
                return Read_Finish::Finished; // bytes nobody asked for: its frames
            if (waiting > 0) {
                end_.Input(waiting);
                answered_ += waiting;
                missing_in_row_ = 0;
                if (const std::optional<Read_Finish> end = Ask_Next())
                    return *end;
                continue;
            }
            if (Now_Monotonic_Ms() - asked_at_ >= Answer_Wait_Ms) {
                if (++missing_in_row_ > Most_Missing_In_Row)
                    return Read_Finish::Silent;
                if (const std::optional<Read_Finish> end = Ask_Next())
                    return *end;
                continue;
            }
            end_.Wait_For_Input(Serve_Every_Ms);
        }
    }

    int64_t Answered() const { return answered_; }

private:
    // The next question, unless the read may have ended: nothing is asked
    // beyond what it can hold, and near its end only of a quiet line.
    std::optional<Read_Finish> Ask_Next()
    {
        if (asked_ >= left_ + Lost_Answer_Margin)
            return Read_Finish::Finished;
        if (asked_ >= left_ - Lost_Answer_Margin) {
            if (const std::optional<Read_Finish> end = Unless_Quiet(Deadline::In(Quiet_Before_Ask_Ms), Read_Finish::Finished))
                return *end;
        }
        if (!Ask())
            return Read_Finish::Cut;
        return std::nullopt;
    }

    bool Ask()
    {
        ++asked_;
        asked_at_ = Now_Monotonic_Ms();
        return end_.Output(".");
    }

    // False once the line is gone or the program ends.
    bool Serve()
    {
        if (Now_Monotonic_Ms() - served_at_ >= Serve_Every_Ms) {
            Yield_Events();
            served_at_ = Now_Monotonic_Ms();
        }
        return end_.Is_Open() && !End_Requested();
    }

    // Nothing while the line stays without a byte nobody asked for until
    // `until` (what came is left waiting); `if_talks` when one comes; Cut
    // when the line goes.
    std::optional<Read_Finish> Unless_Quiet(Deadline until, Read_Finish if_talks)
    {
        for (;;) {
            if (!Serve())
                return Read_Finish::Cut;
            if (end_.Bytes_Waiting() > asked_ - answered_)
                return if_talks;
            if (until.Left_Ms() <= 0)
                return std::nullopt;
            end_.Wait_For_Input(static_cast<int>(std::min<int64_t>(until.Left_Ms(), Serve_Every_Ms)));
        }
    }

    Ecu_Port& end_;
    const int64_t left_;
    int64_t asked_ = 0;
    int64_t answered_ = 0;
    int64_t asked_at_ = 0;
    int64_t served_at_ = Now_Monotonic_Ms();
    int missing_in_row_ = 0;
};

QString Finish_Text(Read_Finish result)
{
    switch (result) {
    case Read_Finish::Streaming: return QStringLiteral("its frames came first");
    case Read_Finish::Finished: return QStringLiteral("done");
    case Read_Finish::Silent: return QStringLiteral("nothing answered");
    case Read_Finish::Cut: return QStringLiteral("the line went again");
    case Read_Finish::Not_Noted: break;
    }
    return QString();
}

} // namespace

void Note_Cut_Read(const Cut_Read& read)
{
    noted = read;
    noted->Left = std::max<int64_t>(noted->Left, 0);
}

void Forget_Cut_Read() { noted.reset(); }

bool Cut_Read_On(int port_number)
{
    return noted && noted->Port_Number == port_number && !noted->Device.empty()
           && noted->Device == Com_Port_Device(port_number);
}

int64_t Cut_Read_Left() { return noted ? noted->Left : 0; }

Read_Finish Finish_Cut_Read()
{
    if (!PORT().PortOpen() || !Cut_Read_On(PORT().CommPort()))
        return Read_Finish::Not_Noted;
    const Cut_Read read = *noted;
    if (!Set_Port_Settings(read.Settings))
        return Read_Finish::Not_Noted;
    Debug_Log(QStringLiteral("COM%1: asking the ECU for the %2 characters its cut read may still hold")
                  .arg(read.Port_Number)
                  .arg(read.Left),
              true);
    Read_Finisher finisher(Serial_Port_End(), read.Left);
    const Read_Finish result = finisher.Run();
    Debug_Log(QStringLiteral("COM%1: %2 answers dropped, %3")
                  .arg(read.Port_Number)
                  .arg(finisher.Answered())
                  .arg(Finish_Text(result)),
              true);
    if (result == Read_Finish::Cut && noted)
        noted->Left = std::max<int64_t>(noted->Left - finisher.Answered(), 0);
    else
        Forget_Cut_Read();
    return result;
}
