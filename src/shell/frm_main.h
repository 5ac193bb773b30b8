#pragma once
// The program's main window: the parent of every screen, with the menu bar,
// the three-panel status bar, the timers of the connection search, the
// no-data watchdog and the key polling, and the simulator object.
#include <array>
#include <QMainWindow>

#include "core/link_window.h"
#include "core/shell_services.h"
#include "ecu/line_watch.h"

class QAction;
class Sim_End;
class QLabel;
class QMdiArea;
class QMenu;
class Paced_Work;
class Vb_Timer;

class frm_Main : public QMainWindow, public Link_Window, public Shell_Services {
    Q_OBJECT
public:
    // The one main window, created on first use.
    static frm_Main& Instance();

    QString Caption() const override { return windowTitle(); }
    void Process_Link_Data() override;

    // The connection search and watchdog.
    void Scan_Port(int port);
    // After a successful scan: the waits, the setup read (and the tuning
    // screen once after each identification), status panel 2 cleared.
    void Calculate_Timing();
    // The setup read, then the tuning screen, opened once after each identification.
    void Read_ECU_Setup();
    void tmr_Status_Timer() override;
    void NoComm_Status_Reset() override;

    // Menu entries that need a connection, and the transfer windows' wider switch.
    void Disable_Menus();
    void Enable_Menus();
    void Disable_all_Menus() override;
    void Enable_all_Menus() override;
    void Enable_Main_Window(bool enabled) override;

    // Menu commands.
    void submnu_Load_Click();
    void submnu_Save_Click();
    void submenu_Flash_Click();
    void submenu_Flash1_Click();
    void submenu_EEprom_Click();
    void submenu_EEprom1_Click();
    void submenu_Data_Log_Click();
    void submnu_Exit_Click();
    void submnu_Connect_Click();
    void submnu_Disconnect_Click();
    void submnu_Config_Click();
    void submnu_tuner_Click();
    void submnu_Fuel_Correction_Click();
    void submnu_Ignition_Correction_Click();
    void submnu_Auxillary_Maps_Click();
    void submnu_Log_Click();
    void submnu_View_Log_Click();
    void submnu_Log_Path_Click();
    void submnu_Data_Log_Click();
    void submnu_Key_Click();
    void submnu_Info_Click() {}

    // Offline work on the simulated ECU, and back.
    void Go_Offline();
    void Go_Online();

    // True when a loaded window has this name ("frm_Tuner"); case counts.
    bool Is_Form_Loaded(const QString& name) const;
    void Set_Menu_Bitmaps();

    // The real-time recorder's switch.
    bool Logging_Active = false;
    // Writes the recorded samples to the default log file.
    void Save_Recorded_Log();
    // The recorder's 30 ms tick: one sample of the live frame, or the hour's end.
    void Log_Tick();

    // What the floors below reach of the main window.
    QMdiArea* Mdi_Area() override { return mdi_; }
    QWidget* Main_Widget() override { return this; }
    // Drawn at once: long operations hold the event loop.
    void Set_Status_Text(const QString& text, int panel, int mode) override { Show_Status_Text(text, panel, mode, true); }
    // Drawn at once or, from code the event loop runs, at the window's pace.
    void Show_Status_Text(const QString& text, int panel, int mode, bool at_once);
    QString Status_Text(int panel) const override;
    void Set_Keyboard_Timer(bool enabled) override;
    // The last text Set_Status_Text replaced; one for all three panels.
    QString Saved_Status_Text;

    // Load: the simulator object, the caption, the menus switched off.
    void Load();
    // The orderly end: every window is sent "Close", the simulator stops.
    void Unload();

    // The status bar's panels (1-3): background and text label.
    QWidget* pic_Panel(int panel) const;
    QLabel* lbl_Panel(int panel) const;
    QLabel* pic_Con_State = nullptr;
    void Layout_Status_Bar();

    // Timers of the window.
    Vb_Timer* tmr_Keyboard = nullptr;
    Vb_Timer* tmr_Auto_Detect = nullptr;
    Vb_Timer* tmr_PortActivetyCheck = nullptr;
    Vb_Timer* tmr_Status = nullptr;
    Line_Watch Status_Watch; // the watchdog's last look before it calls the line lost
    Vb_Timer* tmr_Log = nullptr;

    // Menu entries, named as the program names them.
    QAction* submnu_Load = nullptr;
    QAction* submnu_Save = nullptr;
    QAction* submenu_Flash = nullptr;
    QAction* submenu_Flash1 = nullptr;
    QAction* submenu_EEprom = nullptr;
    QAction* submenu_EEprom1 = nullptr;
    QAction* submenu_Data_Log = nullptr;
    QAction* submnu_Exit = nullptr;
    QAction* submnu_Connect = nullptr;
    QAction* submnu_Disconnect = nullptr;
    QAction* submnu_Config = nullptr;
    QAction* submnu_tuner = nullptr;
    QAction* submnu_Fuel_Correction = nullptr;
    QAction* submnu_Ignition_Correction = nullptr;
    QAction* submnu_Auxillary_Maps = nullptr;
    QAction* submnu_Log = nullptr;
    QAction* submnu_View_Log = nullptr;
    QAction* submnu_Log_Path = nullptr;
    QAction* submnu_Log_RpmTime = nullptr;
    QAction* submnu_Data_Log = nullptr;
    QAction* submnu_Key = nullptr;
    QMenu* submnu_Manage = nullptr;
    QMenu* submnu_Correct = nullptr;

    // State of the connection search.
    bool Scan_Running = false;
    int Scan_Port_Index = 0;
    bool Port_Listening = false;

    void Reset_Search_State();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    frm_Main();
    // One sample of the live frame, at the given time on the program's clock.
    void Log_Sample_At(int64_t monotonic_ms);
    void Build_Menus();
    void Build_Status_Bar();
    void Build_Timers();
    void tmr_Auto_Detect_Timer();
    // A lost or ended connection: the state shown, every window closed, the port closed.
    void End_Connection(int state);
    // The main port's device went away (unplugged, hung up).
    void Main_Port_Gone();
    void tmr_PortActivetyCheck_Timer();
    // The listened port is silent where an ECU was left inside a read: asks
    // for the rest of it. True when the port stays open for the frames that
    // follow.
    bool Finish_Cut_Read_Here();
    void tmr_Keyboard_Timer();
    // Letters typed into a text field or a dialog are no key commands.
    void Watch_Key_Taps();
    // Real-time logging off: caption, panel 3, flag and timer back, samples saved.
    void Stop_Logging();
    // A search under way stops (its listener timer and state); auto-detect runs
    // again and waits for a state that calls for a search.
    void Stop_Search();
    void Connect_Menu_Commands();
    // The map stores and loads act only on a connected (or simulated) ECU.
    void Map_Store_Command(const QString& question, const std::string& command);
    void Save_Map_Command(int map, const std::string& command);

    // Keys seen down and not yet acted on, in the order F, M, L, S, X, P.
    std::array<bool, 6> key_pending_{};
    // The order of each pending letter's press: another key pressed after it
    // (F, then F5 before F is seen let go) takes over, and the letter acts no more.
    std::array<uint64_t, 6> key_pending_press_{};
    // The uploaded-log picker interrupted a search; it resumes when the picker closes.
    bool search_waits_for_log_picker_ = false;
    // The next search starts after this port: one that talked but was no
    // ECU must not hold the search (0: from COM1).
    int search_start_after_ = 0;
    // Port numbers the listener has still to try in this search.
    int ports_left_ = 0;
    // Why ports were refused, as last written to the debug log.
    QString refusals_logged_;
    // Status panel 1 holds one port's refusal whole; with several it shows
    // each in turn, the next one at each look at the ports.
    size_t refusal_shown_ = 0;
    QString Next_Refusal(const QStringList& refusals);
    // Leaves offline work: the simulated ECU stops, the serial port is the live end again.
    void Leave_Offline();

    // A recording's logged time, taken at each sample and shown at the
    // window's pace: fitted to panel 3 once a show, not at every sample.
    QString logged_time_;
    Paced_Work* logged_time_shown_ = nullptr;
    // The simulated ECU's end of the port, live while working offline.
    Sim_End* sim_end_ = nullptr;
    QMdiArea* mdi_ = nullptr;
    QWidget* pic_Status = nullptr;
    QWidget* pic_Status_Back = nullptr;
    std::array<QWidget*, 3> panels_{};
    std::array<QLabel*, 3> panel_labels_{};
    bool loaded_ = false;
    bool unloading_ = false;
};
