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

    // Closes the main port and opens the own end; on refusal says so and gives the port back.
    bool Take_Port();
    bool Send_Own(const std::string& bytes);
    void Clear_Own_Input();
    // Drains the line until it falls quiet (the ECU has stopped its frames);
    // false when it never does.
    bool Wait_For_Quiet_Line();
    // Waits up to `ms` for the character `wanted`, dropping every other; the
    // event queue is not served.
    bool Wait_For_Char(char wanted, int ms);
    // Whether the own end's line is cut: its device went away (the loss of
    // the connection is then declared at once, as the watchdog declares it
    // after its seconds) or the program is ending. A wait that ended on it
    // ends the transfer as interrupted.
    bool Line_Cut();
    // Serves the event queue until `complete` holds or the connection is lost.
    Outcome Transfer_Loop(const std::function<bool()>& complete);
    // The connection was lost: own end closed, main port left closed, the box
    // (with `left`, what the cut leaves behind, after its second line); none
    // while the program ends.
    void Interrupt(const QString& left = QString());
    // The order after a read or an upload: own end closed, main port
    // reopened, "C"; after a write: "T" first, then the same.
    void Give_Back_After_Read();
    void Give_Back_After_Write();
    // Something failed while the line is still there: the port given back
    // and "C" sent (when it was taken), and a box saying what failed.
    void Fail(const QString& what, bool give_back_port);

    bool Data_Phase = false;
    Ecu_Port* Own_End = nullptr;

private:
    void On_Receive();
    // Takes every character waiting on the own end, one data step each.
    // Takes and answers up to `most` waiting characters.
    void Take_Data(int most = INT32_MAX);

    Look look_;
    int64_t last_byte_ms_ = 0;
    bool received_ = false; // a character came since the queue was last served
    Outcome last_outcome_ = Outcome::None;
    bool running_ = false;
    QString caption_;
    // The label's room and font when caption_ was fitted into it.
    QSize caption_room_;
    QFont caption_font_;
};
