#pragma once
// The connection progress window: while the port scan runs it shows which
// port and settings are being tried, with a bar over the baud rates. It is
// driven only through "Main" links ("Start", "INSPATA", "Update", "Hide").
#include "core/program_window.h"

class QLabel;
class Picture_Box;
class cnt_Pro;

class frm_Prog_Connect : public Program_Window {
    Q_OBJECT
public:
    // The one window, created on first use.
    static frm_Prog_Connect& Instance();

    void Process_Link_Data() override;

    QLabel* lbl_prog_title = nullptr;
    QLabel* Label1 = nullptr;
    Picture_Box* Pic = nullptr;
    Picture_Box* pic_Frame = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lbl_Caption = nullptr;
    cnt_Pro* Pro = nullptr;

protected:
    void On_Load() override;
    // Only the scan closes it; a close asked of the window system is refused.
    void closeEvent(QCloseEvent* event) override;

private:
    frm_Prog_Connect();
    // Shows the window and lets the window system map it, so repaints reach the screen.
    void Show_At_Once();
};
