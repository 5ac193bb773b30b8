#pragma once
// Value steps and cursor moves on a map screen, shared by the map screens.
// The ECU holds the map and its cursor: a step is one letter ("I" +1, "D" -1,
// "U" +8, "B" -8) that changes the cell under the ECU's cursor, a move is "R"
// or "L". Nothing waits for the ECU to obey; the next frame shows what it did.
//
// The pending lock lets one cursor move (and, where a screen asks for it, one
// value step) go out per received frame: the screen calls Frame_Arrived for
// every frame, which frees it.
#include <functional>
#include <optional>
#include <string>

class Cell_Stepper {
public:
    struct Rules {
        // The cells the cursor keys reach.
        int Start_Cell = 0;
        int End_Cell = 31;
        // A move is refused only on the edge cell itself, not beyond it (the
        // tuning screen moves in both halves; its edges are 31 and 32).
        bool Edge_Cells_Only = false;
        // A move left from the cell next to the edge first reads a fresh
        // frame (a move right always does): the cursor shown may be old.
        bool Fresh_Frame_Left = false;
        // A value step also sets the pending lock (the tuning screen).
        bool Steps_Set_Pending = false;
        // A cursor outside Start_Cell..End_Cell is brought back to the
        // nearer end before a step or a move acts (the acceleration screen).
        bool Window_Check = false;
    };

    struct Host {
        // Sends one command; by default to the ECU.
        std::function<void(const std::string& text)> Send;
        // Reads one frame from the port and enters it; by default the link's.
        std::function<void()> Fresh_Frame;
        // Selects a cell of the page; by default the ECU's cell command.
        std::function<void(int cell)> Select_Cell;
        // A limit for steps up of the cursor cell, while one applies (the
        // tuning screen's ignition limit on the ignition half).
        std::function<std::optional<int>()> Step_Limit;
        // Whether a value step must wait for a frame after the last command
        // (the tuning screen in the range modes that change several rows).
        std::function<bool()> Lock_Steps;
        // After a step that came near the limit: wait for its frame and redraw.
        std::function<void()> Wait_Near_Limit;
        // After every step that went out (up or down).
        std::function<void(bool up)> After_Step;
        // False once the screen has unloaded (a frame read may close it).
        std::function<bool()> Still_Loaded;
    };

    // How a step up near a limit goes out.
    struct Limited_Step {
        bool Send = true;        // false: at or past the limit, nothing goes out
        bool Eight = false;      // a step of 8 (else 1)
        bool Wait = false;       // sent alone and waited for
        bool Needs_Free = false; // only when no command is pending
        bool operator==(const Limited_Step&) const = default;
    };
    // A step of 8 is sent alone between 70% and 90% of the limit and becomes
    // a step of 1 above 90%; a step of 1 is sent alone from 90% on.
    static Limited_Step Near_Limit(int value, int limit, bool eight);

    Cell_Stepper() = default;
    Cell_Stepper(Rules rules, Host host) : rules_(rules), host_(std::move(host)) {}
    void Set_Rules(const Rules& rules) { rules_ = rules; }
    void Set_Host(Host host) { host_ = std::move(host); }
    const Rules& Stepper_Rules() const { return rules_; }
    void Set_Window(int start_cell, int end_cell);
    int Start_Cell() const { return rules_.Start_Cell; }
    int End_Cell() const { return rules_.End_Cell; }

    // A step of the cursor cell: up or down, by 8 or by 1.
    void Step(bool up, bool eight);
    void Cursor_Right();
    void Cursor_Left();
    // Brings a cursor outside the window back to its nearer end.
    void Check_Window();
    // A frame arrived: the next move may go out.
    void Frame_Arrived() { Move_Pending = false; }

    // A command was sent and no frame has arrived since.
    bool Move_Pending = false;

private:
    void Send(const std::string& text) const;
    void Read_Fresh_Frame() const;
    bool Loaded() const { return !host_.Still_Loaded || host_.Still_Loaded(); }

    Rules rules_;
    Host host_;
};
