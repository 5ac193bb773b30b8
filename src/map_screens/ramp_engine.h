#pragma once
// Ramping between marked cells, shared by the map screens. The user marks
// cells; a ramp computes a target for every cell from the first to the last
// mark by a straight line or, with one mark or none, continues the step found
// at the start to the end of the run, then walks the ECU's cursor from cell to
// cell and steps each one to its target with the ordinary step commands, at
// most one burst per received frame. The ECU is changed only through those
// commands.
//
// A screen keeps one engine and tells it what is its own: the limits of its
// cells, how it stops a ramp (the tuning screen "clicks" its ramp button) and
// whether it is still loaded after a call that can yield.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ecu/ecu_commands.h"
#include "ecu/line_hold.h"
#include "ecu/stray_steps.h"

class QWidget;

class Ramp_Engine {
public:
    static constexpr int Max_Marks = 64;
    static constexpr int Target_Count = 65; // indexed by cell, 0-64

    struct Rules {
        // Marks 1..Mark_Count; mark k stands for cell k - 1.
        int Mark_Count = Max_Marks;
        // Every target is held within 1..254 (the tuning screen). Otherwise the
        // targets between marks are taken as they come, and a continued target
        // that leaves 0..255 is held at the bound and ends the run there.
        bool Hold_Within_1_254 = true;
        // A one-point run starting on cell 0 or 32: true starts it on the next
        // cell (the start keeps its value and the run is flat from there on);
        // false keeps the start and takes a step of 0.
        bool Skip_Half_Start = true;
        // Whether cell 32 starts a half like cell 0 does for the rule above.
        bool Two_Halves = true;
    };

    struct Host {
        // Stops the running ramp the screen's way; it must end in Start(false).
        std::function<void()> End_Ramp;
        // The last cell a one-point run from `start` may reach; by default the
        // end of the start's half (31 or 63).
        std::function<int(int start)> Last_Run_Cell;
        // A limit for continued targets while it applies (the tuning screen's
        // ignition limit while its cursor is on the ignition half); a target
        // above it is held there and ends the run.
        std::function<std::optional<int>()> Run_Limit;
        // Status panel 2 while a ramp runs; by default "Auto Ramping Graph...".
        std::function<void(bool running)> Show_Status;
        // False once the screen has unloaded (a yield may close it).
        std::function<bool()> Still_Loaded;
        // Sends one command `count` times in one go; by default to the ECU.
        std::function<void(const std::string& text, int count)> Send;
        // Selects a cell of the page; by default the ECU's cell command.
        std::function<void(int cell)> Select_Cell;
        // Reads one frame from the port and enters it; true when a frame was
        // taken. By default the link's.
        std::function<bool()> Fresh_Frame;
        // Passes the frame on its way, sent before the last burst; by default
        // the link's wait for the end of the frame in progress.
        std::function<void()> Pass_Frame;
        // The screen whose keys stay its own while the ramp holds the line.
        QWidget* Window = nullptr;
    };

    Ramp_Engine() = default;
    Ramp_Engine(Rules rules, Host host) : rules_(rules), host_(std::move(host)) {}
    void Set_Rules(const Rules& rules) { rules_ = rules; }
    void Set_Host(Host host) { host_ = std::move(host); }
    const Rules& Ramp_Rules() const { return rules_; }

    // Back to the state of a new engine; the rules and the host stay.
    void Reset();

    // ---- marks (1-based; an index outside 1..Mark_Count is ignored)
    bool Mark(int index) const;
    void Set_Mark(int index, bool shown);
    // Shows a hidden mark and hides a shown one; returns the new state.
    bool Toggle_Mark(int index);
    void Clear_Marks();
    int Mark_Count() const { return rules_.Mark_Count; }

    // ---- the ramp
    // Start_Auto_Ramp: with `active` the status shows, the targets are
    // computed and the cursor is sent to the first cell; without it the status
    // is cleared. Every start waits for the cursor to arrive again. A ramp
    // holds the line from its start to its end: false (and no ramp) while
    // another exchange holds it.
    bool Start(bool active);
    // The ramp is over without a word (the screen's state is reset).
    void Drop();
    // Fills Ramp_Target and the three ramp cells from the marks and Live_Frame.
    void Calculate();
    // Sends the cursor to Ramp_Current_Cell, or ends the ramp past the last cell.
    void Next_Cell();
    // Once per frame: notes when the ECU's cursor reached the first cell.
    void Note_Cursor(int cursor);
    // One ramp step: a fresh frame, then one burst towards the target of the
    // current cell, or on to the next cell when it holds its target. A cell is
    // stepped only while the frame shows the ECU's cursor on it; while the
    // cursor stays elsewhere the cell command is sent again now and then.
    // A frame of another page or chip than the ramp started on ends the ramp.
    void Step();
    // Stops a running ramp the screen's way (nothing when none runs).
    void Stop();
    // Whether Live_Frame shows the page and chip the running ramp started on.
    bool Shows_Own_Page() const;

    std::array<int16_t, Target_Count> Ramp_Target{};
    int Ramp_First_Cell = 0;
    int Ramp_Last_Cell = 0;
    int Ramp_Current_Cell = 0;
    bool Ramp_Active = false;
    bool Ramp_Arrived = false;
    // The page and chip the ramp started on: its targets belong to them.
    int Ramp_Page = -1;
    int Ramp_Chip = -1;

private:
    bool Loaded() const { return !host_.Still_Loaded || host_.Still_Loaded(); }
    int16_t Held(int target) const;
    void Calculate_Between_Marks(const int* marks, int count);
    void Calculate_From_One(int start);
    int Last_Run_Cell(int start) const;
    void Send_Cell();
    void Retry_Cell();
    // Sends one burst planned from `from`, the cell's value the frames showed.
    void Send(const Burst_Plan& plan, int from);
    bool Read_Fresh_Frame();

    Rules rules_;
    Host host_;
    std::array<bool, Max_Marks + 1> marks_{}; // index 1..Max_Marks
    // Tells the user where a ramp cut short by a lost connection, a reset,
    // a silence or a place changed under it stopped, what the ECU's frames
    // showed each cell it changed holding, the steps `unconfirmed` of the
    // cell being stepped, and where steps the ECU's own move overtook went.
    void Tell_Cut(const std::string& unconfirmed) const;
    // The frames show another page or chip: the ramp ends, cut short.
    void Cut_By_Move();
    // Judges the steps of the last burst that a move since overtook.
    void Settle_Overtaken_Steps();
    // The steps a move of the ECU's own overtook that may have landed on the
    // cell being stepped, no frame showing whether they did.
    std::string Steps_Perhaps_At_Home() const;
    // Takes the ramp's cells from Live_Frame when it shows the ramp's page.
    void Note_Own_Frame();
    // At the ramp's end, every cell read back from a fresh frame of its page;
    // a cell that holds another value than its target is named.
    void Read_Back();

    // The last burst's commands, until the frames have settled every one.
    std::vector<uint64_t> burst_ids_;
    // The current cell's value in the last frames, and how many in a row
    // showed it: a value counts as reached once two frames show it.
    int last_value_ = -1;
    int same_frames_ = 0;
    // The ramp was cut short (its page changed under it): said as it ends.
    bool cut_ = false;
    // A ramp runs from a start that took the line to the start that ends it
    // (the screen may clear Ramp_Active first).
    bool running_ = false;
    // Each ramp cell's value at the start, and the newest a frame of the
    // ramp's page showed: what a stopped ramp left is told from them.
    std::array<int16_t, Target_Count> start_values_{};
    std::array<int16_t, Target_Count> seen_values_{};
    // Ramp steps since the last command the ramp sent.
    int steps_waited_ = 0;
    // What became of the steps a move of the ECU's own overtook (said as the ramp ends).
    Stray_Steps stray_;
    // The ECU's moves counted as the last burst began, or as its overtaken
    // steps were last settled.
    uint64_t burst_moves_ = 0;
    // The line, held from the start to the end of a ramp.
    std::unique_ptr<Line_Hold> line_ = std::make_unique<Line_Hold>();
};
