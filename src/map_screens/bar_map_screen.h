#pragma once
// The base of the map screens that show one map of the ECU as a row of bars
// (the fuel correction, acceleration and auxiliary maps screens). Like the
// tuning screen they hold no copy of a map: the ECU holds the map, the page
// and the cursor; each key sends one command, and every received frame
// redraws the screen.
//
// The base owns what the screens share: the bars and their pictures, the live
// marker, the ramp marks, the keys every screen has, the cell stepper, the
// ramp, the frame entry, activation and the links. A screen adds its layout,
// its read-outs, its pages and the keys of its own.
#include <QWidget>
#include <vector>

#include "core/link_table.h"
#include "core/program_window.h"
#include "ecu/ecu_commands.h"
#include "map_screens/bar_graph.h"
#include "map_screens/cell_stepper.h"
#include "map_screens/ramp_engine.h"

class QFrame;
class QLabel;
class QMdiSubWindow;
class Paced_Work;

class Bar_Map_Screen : public Program_Window {
    Q_OBJECT
public:
    // What a screen offers of the shared keys.
    struct Screen_Rules {
        int Bar_Count = 32;
        bool Space_Marks = true;     // Space shows or hides the cursor cell's ramp mark
        bool Range_Key = true;       // A cycles the ECU's range mode
        bool Fold_Mark_Index = false; // a mark index past the bars stands for index - bars
        bool Step_Wait = false;      // a value step waits the default time for the ECU's answer
        bool Centre_Vertically = true; // the "Main" link centres the panel both ways (else top 0)
    };

    // ---- window interface
    bool Has_Data_Ready() const override { return true; }
    // The frame entry: frees the pending lock (unless Refresh_Only), redraws
    // while the screen redraws, and takes a ramp one step further.
    void Data_Ready(bool Refresh_Only = false) override;
    void Process_Link_Data() override;

    // The screen's KeyDown event: the key (a Qt key code; the digits of the
    // keypad arrive as Qt::Key_unknown).
    void Key_Down(int key);

    // ---- state of the screen (it outlives an unload)
    bool Keys_Enabled = true;
    bool Redraw_Enabled = false;
    int Saved_Cell = 0;
    Cell_Stepper Stepper;
    Bar_Graph Graph;
    Ramp_Engine Ramp;

    // ---- controls
    QWidget* Pic_Alles = nullptr;          // the panel with everything
    QWidget* Pic_Graph = nullptr;          // the graph, in pixels
    std::vector<QLabel*> Bar;              // 1..Bar_Count (0 unused)
    std::vector<QFrame*> Ramp_Mark;        // 1..Bar_Count (0 unused)
    QLabel* Engine_Bar = nullptr;          // the live column's marker
    QFrame* Y_0 = nullptr;                 // the zero line: its top is the baseline

    // ---- operations the screens and tests reach
    void Start_Auto_Ramp();
    void Clear_Ramp_Marks();
    void Set_Ramp_Mark(int Mark_Index, bool Hide);
    void Hide_Ramp_Mark(int Mark_Index) { Set_Ramp_Mark(Mark_Index, true); }
    void Toggle_Ramp_Mark(int Mark_Index);
    void Stop_Redraw_And_Ramp();
    // The bar's picture as last given (tests and drawings read it).
    Bar_Graph::Picture Bar_Picture(int bar) const;
    // Opened again while loaded: comes to the front as it is, and the ECU is
    // taken back to the screen's chip and page.
    void Show_Again();

    // The chip and page the screen shows, kept against other windows'
    // commands: an editing key acts only once a frame confirms them.
    Place_Keeper Keeper;
    // A frame's drawing, made once before the window paints with the newest
    // frame: a fast line brings several frames between two paints.
    Paced_Work* Frame_Drawing = nullptr;

protected:
    Bar_Map_Screen(const QString& caption, const Screen_Rules& rules);

    // The screen's load steps; the activation follows when it becomes active.
    virtual void Load_Screen() = 0;
    // The Activate event (also the links "Run", "LReset" and "CFReset").
    virtual void Activate_Screen() = 0;
    // The drawing of each frame; without the cursor at load and activation.
    virtual void Draw_Bars(bool Without_Cursor) = 0;
    // PgUp and PgDn.
    virtual void Page_Key(bool up) = 0;
    // Whether the page of a chip is one of this screen's maps (a ramp runs
    // only there).
    virtual bool Own_Map_Page(int chip_code, int page) const = 0;
    // The chip the screen's maps are on (its chip code as "X", "Y" or "W" select it).
    virtual uint8_t Screen_Chip() const = 0;
    // Selects one of the screen's pages: the page command, noted as the page it shows.
    void Select_Own_Page(int page);
    // Selects the screen's chip again (a frame showed another).
    void Select_Own_Chip();
    // The top of a shown ramp mark over its bar (below the bar's top).
    virtual int Mark_Top(int Mark_Index) const;
    // Links of sources other than "Main" and "Auto"; true when handled.
    virtual bool Other_Link(const Link_Entry& link, int slot);

    // Builds the graph's bars, marks, live marker and zero line inside
    // `graph`: bars `bar_width` wide, `pitch` apart from x = 0, 330 px tall.
    void Build_Graph(QWidget* graph, int baseline, int pitch, int bar_width, int last_bar_width);
    // Moves bar `bar` to `top` (and height) when it differs, and a shown mark
    // with it to `mark_top`. Returns whether the bar moved.
    bool Place_Bar(int bar, int top, int height, int mark_top);
    // The live marker centred over a bar (0: hidden, no bar to mark).
    void Place_Live_Marker(int bar);
    void Set_Bar_Picture(int bar, Bar_Graph::Picture picture);
    // Every bar the normal picture, the live marker its own.
    void Reset_Bar_Pictures();
    // Unloads from inside the screen's own handler: the caller returns at once.
    void Close_Form();
    void Centre_Panel(bool vertically);
    // The last steps every screen's activation shares: drawn without the
    // cursor, the ECU's cursor back on the saved cell, live again.
    void Finish_Activation();
    void Enable_Redraw() { Redraw_Enabled = true; }
    void Enable_Keys() { Keys_Enabled = true; }
    void Disable_Keys() { Keys_Enabled = false; }
    // Whether a ramp may start now: this screen's map, and every cell it
    // would set inside the cursor window.
    bool Ramp_May_Start();
    const Screen_Rules& Rules() const { return rules_; }

    void On_Load() override;
    void On_Unload() override;
    void keyPressEvent(QKeyEvent* event) override;
    void On_Activated() override { Form_Activate(); }

private:
    void Form_Activate();
    void Draw_Newest_Frame();
    void Centre_Mark(int Mark_Index, int top);

    Screen_Rules rules_;
    std::vector<Bar_Graph::Picture> pictures_;
    bool activating_ = false;
};
