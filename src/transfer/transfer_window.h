#pragma once
// What the three bulk-transfer windows share: the hand-over by a link, the
// window on top of the disabled main window, the own end of the line, the
// progress display, the transfer loop and its interruption.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

#include "core/program_window.h"
#include "ecu/deadline.h"
#include "transfer/map_file.h"

class QLabel;
class cnt_Pro;
class Ecu_Port;

constexpr int Ecu_Log_Length = 53248;

// Element n (from 1) is the chip's byte n - 1; element 0 is not part of the image.
inline std::array<uint8_t, Chip_Image_Size + 1> Chip_Image{};
// Elements 1 to 53,248 hold the ECU's log as uploaded; element 0 stays 0.
inline std::array<uint8_t, Ecu_Log_Length + 1> Ecu_Log_Buffer{};

class Transfer_Window : public Program_Window {
    Q_OBJECT
public:
    // Acts only on its own source's "Start"; returns when the transfer has
    // ended and the window has unloaded.
    void Process_Link_Data() override;

    QWidget* pic_Pro = nullptr;
    cnt_Pro* Pro = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lbl_Pro_Val = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* lbl_prog_title = nullptr;

    QString Transfer_File;
    int32_t Byte_Count = 0;
    int16_t Shown_Percent = 0;
    // How long the last byte exchange took, in seconds (the benchmark reads it).
    double Last_Exchange_Seconds = 0;
    // ... and the CPU this thread spent on it, in seconds.
    double Last_Exchange_Cpu_Seconds = 0;

    enum class Outcome { None, Completed, Failed, Interrupted };
    // How the last hand-over ended: None before the first and while one runs.
    Outcome Last_Outcome() const { return last_outcome_; }

    // The percentage of `count` out of `length`, halves to the even neighbour.
    static int32_t Percent(int32_t count, int32_t length);

protected:
    // Where each control stands, in twips (left, top, width, height).
    struct Layout {
        QRect Pic_Pro, Pro, Label1, Pro_Val, Image1, Label6, Title;
    };
    struct Look {
        QString Caption;
        QString Source;      // "LFile" or "SFile"
        QString Fixed_Text;  // Label6
        QString Second_Line; // of the interruption box
        uint32_t Bar_Rgb;    // 0xRRGGBB
        int Height_Twips;
        Layout Places;
    };
    static const Layout Write_Layout, Read_Layout, Upload_Layout;
    explicit Transfer_Window(const Look& look);

    virtual Outcome Run_Transfer() = 0;
    // One character of the data phase, already counted in Byte_Count (at most N).
    virtual void Data_Step(uint8_t byte) = 0;
    // Label1 at each receive event.
    virtual QString Progress_Caption() const = 0;
    // The caption Label1 shows, whole (Label1 may show its path shortened).
    const QString& Shown_Caption() const { return caption_; }
    void Show_Caption(const QString& caption);
    // N: past it characters are counted and dropped.
    virtual int32_t Length() const = 0;

    void On_Load() override;
    // The user's close (Alt+F4) waits for the transfer: the window stays until it ends.
    void closeEvent(QCloseEvent* event) override;

    void Set_Progress_Max(int32_t max);
    void Set_Progress(int32_t value);
    void Show_Progress();
    void Hide_Progress();
    // Max 100, 0 drawn, shown.
    void Start_Progress();

    // Closes the main port and opens the own end: None when taken. Failed: it
    // was refused, the user told and the port given back. Interrupted: the
    // connection ended meanwhile, the port left closed and the user told
    // (with `left_if_ended`, as Interrupt tells it).
    Outcome Take_Port(const QString& left_if_ended = QString());
    bool Send_Own(const std::string& bytes);
    void Clear_Own_Input();
    // Drains the line until it falls quiet (the ECU has stopped its frames);
    // false when it never does.
    bool Wait_For_Quiet_Line();
    // Waits until `until` for the character `wanted`, dropping every other;
    // the event queue is not served.
    bool Wait_For_Char(char wanted, Deadline until);
    // Whether the own end's line is cut: its device went away (the loss of
    // the connection is then declared at once, as the watchdog declares it
    // after its seconds) or the program is ending. A wait that ended on it
    // ends the transfer as interrupted.
    bool Line_Cut();
    // Serves the event queue until `complete` holds (Completed), the
    // connection is lost (Interrupted) or the exchange has a fault (Failed).
    Outcome Transfer_Loop(const std::function<bool()>& complete);
    // Where the cut of a write leaves the ECU.
    enum class Ecu_Left {
        As_It_Was,   // in none of its bulk modes
        Write_Asked, // maybe inside its write, no data sent yet
        In_Write,    // inside its write, the chip part written
    };
    // The connection was lost or the user disconnected: own end closed, main
    // port left closed, the box (with `left`, what the cut leaves behind,
    // after its second line, and what the user must do about an ECU left
    // inside its write); none while the program ends.
    void Interrupt(const QString& left = QString(), Ecu_Left ecu = Ecu_Left::As_It_Was);
    // The same for a cut read that left the ECU inside it, with at most
    // `answers_left` characters to send: the search asks for them once the
    // port is back (on the serial line).
    void Interrupt_Read(int64_t answers_left, const QString& left = QString());
    // Characters the exchange under way has still to come.
    int64_t Answers_Left() const { return expected_answers_ - answers_; }
    // The order after a read or an upload: own end closed, main port
    // reopened, "C"; after a write: "T" first, then the same.
    void Give_Back_After_Read();
    void Give_Back_After_Write();
    // Something failed while the line is still there: the port given back
    // and "C" sent (when it was taken), and a box saying what failed. An ECU
    // the write may have left inside it (`ecu`) gets the "C" only once it
    // streams its frames again (inside its write it would store it in the
    // chip); else the box says to switch it off and on.
    void Fail(const QString& what, bool give_back_port, Ecu_Left ecu = Ecu_Left::As_It_Was);
    // What the user must do about an ECU left inside its write (empty: nothing).
    static QString Switch_Off_Advice(Ecu_Left ecu);
    // Waits on the main port given back until the ECU streams its frames
    // (true), or the line is gone or stays quiet past the watchdog's time.
    bool Frames_Come_Again();

    // The data phase is a lock step: every byte sent with Ask() asks the ECU
    // for exactly one character, and `answers` characters in all end it. An
    // ECU that sends more than it was asked for has left the exchange (it
    // streams its frames again after a reset, or its read ended early because
    // answers were lost on the line); one that leaves a question unanswered
    // is asked again (Answer_Missing), a few times in a row at most. Either
    // stops the transfer loop with a fault while the line is still there.
    // A question asked again may still be answered twice: its first answer
    // was only late (a busy machine holds a line's bytes back). The next
    // question then waits for that second answer, or for its time to pass.
    enum class Line_Fault { None, Unasked, Silent };
    void Start_Exchange(int32_t answers);
    bool Ask(const std::string& byte);
    // A question went unanswered: sends what carries the exchange on.
    virtual void Answer_Missing() = 0;
    // Asks a read's unanswered "." again.
    void Ask_Again();
    // What went in place of an unanswered question's answer may be answered
    // twice: its first answer may only be late.
    void Count_Repeat() { ++repeats_; }
    // After an answer: whether the next question waits, for the answer to a
    // repeat that may still come.
    bool Next_Question_Waits();
    // The next question once a held answer's twin did not come in time.
    virtual void Ask_After_Held() { Ask_Next_Char(); }
    // A held answer's twin came: the question before was answered late.
    virtual void Late_Answer_Came() {}
    // Sends the "." that asks for the next character of a read. Near the end
    // of a read that had to ask again, the ECU may have ended it already: it
    // is asked only once the line stays quiet (its frames would come).
    void Ask_Next_Char();
    // Waits until `until` for the line to stay quiet; more bytes than the
    // answers still owed are ones nobody asked for (a fault).
    bool Quiet_For(Deadline until);
    Line_Fault Fault() const { return fault_; }
    int Missing_Answers() const { return missing_; }
    // Why the exchange stopped, for the box: "it sent its frames again, as
    // after a reset", ...
    QString Fault_Reason() const;

    bool Data_Phase = false;
    Ecu_Port* Own_End = nullptr;

private:
    void Set_Fault(Line_Fault fault);
    // A question waits unanswered too long: asks again, or gives up.
    bool Check_Answer_Time(int64_t now);

    void On_Receive();
    // Takes every character waiting on the own end, one data step each.
    // Takes and answers up to `most` waiting characters.
    void Take_Data(int most = INT32_MAX);

    Look look_;
    // The serial line the transfer took, for a read it leaves cut (port 0:
    // another end, the simulated ECU's).
    int taken_port_ = 0;
    std::string taken_device_;
    std::string taken_settings_;
    int64_t last_byte_ms_ = 0;
    // The lock step of the data phase.
    bool exchange_ = false;
    int32_t expected_answers_ = 0;
    int64_t asked_ = 0;
    int64_t answers_ = 0;
    int64_t last_ask_ms_ = 0;
    int missing_ = 0;
    int missing_in_row_ = 0;
    // Questions asked again whose first asking may still be answered.
    int repeats_ = 0;
    // The next question waits: the last answer may have been a late one,
    // with the answer to its repeat still to come.
    bool holding_ = false;
    Line_Fault fault_ = Line_Fault::None;
    bool received_ = false; // a character came since the queue was last served
    Outcome last_outcome_ = Outcome::None;
    bool running_ = false;
    QString caption_;
    // The label's room and font when caption_ was fitted into it.
    QSize caption_room_;
    QFont caption_font_;
};
