#pragma once
// The bookkeeping of a map screen's bar graph, shared by the map screens: the
// height of a value's bar, the value (or top) each bar was last drawn with, so
// that a bar whose value did not change costs nothing, and which bars carry
// the cursor's and the live column's pictures. The screen owns the widgets or
// the painting; the graph tells it through its host what to change.
//
// Bars are numbered 1..Bar_Count from the left; anything else a cursor or a
// live column stands for is no bar and is never handed to the host.
#include <array>
#include <cstdint>
#include <functional>

class Bar_Graph {
public:
    static constexpr int Max_Bars = 64;
    static constexpr int16_t Unset = -32768;

    enum class Picture { Normal, Cursor, Live };

    struct Rules {
        int Bar_Count = 32;
        // The pixel row of the value 0 and the value that reaches the top.
        int Baseline = 310;
        float Full_Scale = 255.0f;
        // The bar's height is rounded and then measured down from the
        // baseline (the tuning screen), instead of rounding the top itself.
        bool Round_Height = false;
        // The live column's bar shows a picture of its own.
        bool Live_Picture = false;
        // A live column past the bars is held on the nearest bar; otherwise
        // it marks no bar.
        bool Hold_Live_Column = true;
        // A live column past the bars first counts again from the first bar
        // (the auxiliary screen); then it is held as above.
        bool Fold_Live_Column = false;
    };

    struct Host {
        std::function<void(int bar, Picture picture)> Set_Picture;
        // Centres the live marker over a bar; 0: no bar to mark (hide it).
        std::function<void(int bar)> Place_Live_Marker;
    };

    Bar_Graph() = default;
    Bar_Graph(Rules rules, Host host) : rules_(rules), host_(std::move(host)) {}
    void Set_Rules(const Rules& rules) { rules_ = rules; }
    void Set_Host(Host host) { host_ = std::move(host); }
    const Rules& Graph_Rules() const { return rules_; }
    void Set_Baseline(int baseline) { rules_.Baseline = baseline; }

    // The top of a bar standing for `value`: the baseline for 0, row 0 for
    // the full scale. A full scale of 0 has no scale: every bar stands at
    // the baseline.
    int Top(int value) const;
    bool Is_Bar(int bar) const { return bar >= 1 && bar <= rules_.Bar_Count && bar <= Max_Bars; }

    // ---- the cache of what each bar was drawn with
    // Whether bar `bar` must be drawn again for `key` (a value or a top); the
    // key is remembered. No bar is never drawn.
    bool Changed(int bar, int key);
    int16_t Drawn(int bar) const;
    void Set_Drawn(int bar, int16_t key);
    // Every bar is drawn again with its next key.
    void Forget(int16_t unset = Unset);

    // ---- the cursor's and the live column's pictures
    // The live column from the frame's load site (0-based): bar site + 1,
    // folded into the bars (held, or no bar) as the rules say.
    int Live_Column_Of(int load_site) const;
    // Gives the cursor's bar the cursor picture and the bar it leaves the
    // normal one (the live bar keeps its own), and moves the live marker.
    // Without the cursor only the live column is shown and nothing is
    // remembered.
    void Show_Cursor_And_Live(int cursor_bar, int live_column, bool without_cursor);
    int Last_Cursor_Bar = 2;
    int Last_Live_Column = 1;

    // Back to a new graph's state: nothing drawn, the first-load records.
    void Reset();

private:
    void Picture_Of(int bar, Picture picture) const;
    Picture Live_Bar_Picture() const { return rules_.Live_Picture ? Picture::Live : Picture::Normal; }

    Rules rules_;
    Host host_;
    std::array<int16_t, Max_Bars + 1> drawn_{}; // 1..Max_Bars
};
