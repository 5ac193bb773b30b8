#pragma once
// The tuning screen's instrument panel: the side panel's header and twelve
// value rows, eight round gauges under the page graphs, four dials beside (or
// over) the panel, the big analog box and the reflash warning. It keeps no
// copy of the ECU's data: each tick of the screen's panel timer rebuilds
// everything from the last frame and the setup values, and never writes the
// shared frame record.
//
// How the tuning screen uses it (frm_Tuner does exactly this):
//
//   // While it builds its controls, after the analog column, the graph area,
//   // the side panel and the command-button frame:
//   Panel_Host host;
//   host.Screen = this;                // frm_Tuner's own widget (the client area)
//   host.pic_Panel = pic_Panel;  host.pic_Back = pic_Back;  host.Label42 = Label42;
//   host.Label26 = Label26;      host.Analog = Analog;      // the analog column
//   host.fra_Com = fra_Com;            // the gauge button lbl_Disp(12) goes at its foot
//   host.Ignition_Graph = pic_IGN_Back; // lbl_Isp_Api stands on it
//   Panel_State.Page_Captions = [this] { Get_Page(Live_Frame.Page_Echo); Show_Page_Captions(); };
//   Panel_State.Stop_Ramp = [this] { if (Ramp.Ramp_Active) com_Ramp->Click(); };
//   Panel = new Live_Panel(host, Panel_State, this);   // Panel_State: a Panel_Context member
//   Panel->Attach_Timer(tmr_Panel);    // tmr_Panel: 250 ms, stopped, as laid out
//
//   Load:                Panel->Reset_Controls(); Panel->Set_Outer(Frame_Widget());
//   Activation:          Panel->Layout_Panel(); ... Start_Panel_Timer();
//   Page and chip keys:  Panel_State.Panel_Relayout_Count = 2;
//   Value-step keys, graph clicks: Restart_Panel_Timer() (interval 200, off, on).
//   "Close":             tmr_Panel disabled.
//
// Screen and pic_Panel are required; Label42, pic_Back and pic_Panel must be
// children of Screen. Pixels, screen units and box units are those of
// panel_geometry.h. The panel's labels, gauges and dials are children of the
// screen's boxes and live as long as they do.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>
#include <QObject>
#include <QPointF>

#include "live_panel/dial.h"
#include "live_panel/panel_geometry.h"
#include "live_panel/panel_values.h"

class QLabel;
class QWidget;
class Panel_Label;
class Picture_Box;
class Vb_Timer;

// The tuning screen's state that the panel reads and its clicks set. The
// screen owns it (all clear at load) and passes it to the panel.
struct Panel_Context {
    // The page and chip keys set it to 2: the next ticks lay the panel out first.
    int16_t Panel_Relayout_Count = 0;
    // Big-header modes: the header shows one value of the rows in a large font.
    bool Big_Inj_Mode = false;
    bool Big_Ign_Mode = false;
    bool Big_Acc_Mode = false;
    bool Big_Inj_Dc_Mode = false;
    bool Big_Coil_Dc_Mode = false;
    // The analog channel (0-8) that the big analog box follows.
    int16_t Big_Analog_Channel = 0;
    // The screen's own first steps of each tick: its page lookup and page captions.
    std::function<void()> Page_Captions;
    // Stops a running ramp as the screen's keys do; nothing when none runs.
    std::function<void()> Stop_Ramp;

    bool Big_Header() const
    {
        return Big_Inj_Mode || Big_Ign_Mode || Big_Acc_Mode || Big_Inj_Dc_Mode || Big_Coil_Dc_Mode;
    }
    void Clear_Big_Modes() { Big_Inj_Mode = Big_Ign_Mode = Big_Acc_Mode = Big_Inj_Dc_Mode = Big_Coil_Dc_Mode = false; }
};

// The screen's boxes the panel lives in and reads.
struct Panel_Host {
    QWidget* Screen = nullptr;      // parent of the gauges, dials, view button and big analog box
    QWidget* Outer = nullptr;       // the window whose outer size counts; Screen when null
    Picture_Box* pic_Panel = nullptr;
    QWidget* pic_Back = nullptr;
    QWidget* Label42 = nullptr;
    std::array<QLabel*, Analog_Channel_Count> Label26{}; // the analog column's captions
    std::array<QLabel*, Analog_Channel_Count> Analog{};  // and values
    QWidget* fra_Com = nullptr;        // null: the panel makes a 165 x 169 frame 520 pixels down
    QWidget* Ignition_Graph = nullptr; // where the reflash warning stands; Screen when null
};

// The five values a click can put in the header.
enum class Big_Value { Inj, Ign, Acc, Inj_Dc, Coil_Dc };

// The panel timer's interval while the panel runs.
constexpr int Panel_Running_Interval_Ms = 50;

class Live_Panel : public QObject {
    Q_OBJECT
public:
    Live_Panel(const Panel_Host& host, Panel_Context& context, QObject* parent = nullptr);

    // Sizes and places the instruments from the screen's present size, shows
    // gauges 0, 1 and 3, arranges the dials and fills the alarm texts.
    void Layout_Panel();

    // The instruments as designed, as each load of the screen finds them:
    // the form's texts and colours, needles at rest, gauges, dials, the view
    // button, the big analog box and the reflash warning hidden.
    void Reset_Controls();
    // The window whose outer size (twips) the layout reads; null reads the
    // screen itself. A screen whose frame comes after the panel sets it then.
    void Set_Outer(QWidget* outer);

    // One tick of the panel timer, every step in order; returns the interval
    // (ms) the timer must run at from now on.
    int Tick();
    // Ticks on every Timer event of `timer` and sets its interval after each.
    void Attach_Timer(Vb_Timer* timer);

    // ---- clicks (the controls' own clicks call these)
    void Analog_Click(int Index);      // the big analog box on channel Index
    void Label5_Click();               // closes the big analog box
    void Disp_Click(Big_Value value);  // the big header
    void lbl_Panel_Header_Click();     // the normal header
    void Label28_Click();              // side panel or dials
    void lbl_Disp_Click(int Index);    // the next gauge in the third slot
    void lbl_Val_Eng_Cyl_Click();      // the configuration jumps
    void lbl_Val_Inj_Fac_Click();
    void lbl_Val_Ign_Div_Click();
    void lbl_Val_Trg_Deg_Click();

    // ---- controls
    Panel_Label* lbl_Panel_Header = nullptr;
    std::array<Panel_Label*, Panel_Row_Count + 1> lbl_Disp{}; // row captions; 12 is the gauge button
    std::array<Panel_Label*, Panel_Row_Count> Row_Value{};    // the rows' value labels, by row
    Panel_Label* Disp_Inj = nullptr;
    Panel_Label* Disp_Ign = nullptr;
    Panel_Label* Disp_Acc = nullptr;
    Panel_Label* Disp_Inj_Dc = nullptr;
    Panel_Label* Disp_Coil_Dc = nullptr;
    Panel_Label* lbl_M1 = nullptr;
    Panel_Label* lbl_Load_site = nullptr;
    Panel_Label* lbl_Chip_Sel = nullptr;
    Panel_Label* lbl_Val_Eng_Cyl = nullptr;
    Panel_Label* lbl_Val_Inj_Fac = nullptr;
    Panel_Label* lbl_Val_Ign_Div = nullptr;
    Panel_Label* lbl_Val_Trg_Deg = nullptr;
    QWidget* fra_Com = nullptr;
    std::array<Picture_Box*, Gauge_Count> pic_Gauge{};
    std::array<Panel_Label*, 8> Alarm{};
    std::array<Picture_Box*, Dial_Count> pic_Ign_Angle{};
    // Label26 spans the screen: 0-8 are the analog column's captions (the
    // screen's), 31, 32, 73, 74 and 86 the dials' captions (the panel's).
    std::array<QLabel*, 87> Label26{};
    Panel_Label* Label28 = nullptr; // the view button
    Picture_Box* Pic_Big_Analog = nullptr;
    Panel_Label* Big_Analog = nullptr;
    Panel_Label* lbl_Big_Analog = nullptr;
    Panel_Label* Label5 = nullptr;
    Panel_Label* lbl_Isp_Api = nullptr;

    // ---- what the instruments show now
    // The end of gauge k's needle and the fill of its frame (&HBBGGRR).
    QPointF Pointer_End(int k) const;
    QPointF Pointer_Start(int k) const;
    uint32_t Gauge_Frame_Colour(int k) const;
    // Needle Dial_Ign_Angle(n) (0-5) in its dial's box units.
    QPointF Dial_Needle_End(int n) const;
    QPointF Dial_Needle_Start(int n) const;
    // The last angles set (degrees); gauges start at -45, dials at 90 (dial 0) or 0.
    double Gauge_Angle(int k) const;
    double Dial_Angle(int n) const;
    bool Gauge_Shown(int k) const;
    bool Dial_Shown(int k) const;
    // The geometry of the last layout (real numbers, the units of panel_geometry.h).
    const Panel_Geometry& Geometry() const { return geometry_; }

    int Layout_Runs = 0;
    int Tick_Runs = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Needle_Place {
        int Box = 0;     // dial box
        int Overlay = 0; // overlay item in it
        int Frame = 0;   // overlay item of the frame it turns on
        bool Right_Half = false;
    };

    void Build_Rows();
    void Build_Gauges();
    void Build_Dials();
    void Build_Big_Analog();
    void Place_Rows_As_Designed();
    void Place_Dial_Title(int index); // Label26(index), 31, 32, 73, 74 or 86
    Panel_Layout_Inputs Read_Layout_Inputs() const;
    void Place_Rows();
    void Place_Gauges();
    void Place_Dials();
    void Place_Face_Texts(const std::vector<QLabel*>& texts, const std::vector<double>& angles, QPointF centre_px,
                          QSizeF half_px);
    void Write_Header_For_Chip();
    void Set_Gauge_Needle(int k, double angle);
    void Set_Dial_Needle(int n, double angle);
    void Apply_Dials(const Dial_Update& update);
    void Show_Panel_Or_Dials(bool panel);
    void Place_View_Button();
    QWidget* Screen() const;
    static int Chip_Code();

    Panel_Host host_;
    Panel_Context& context_;
    Panel_Geometry geometry_;
    std::array<double, Gauge_Count> gauge_angle_{};
    std::array<double, Dial_Needle_Count> dial_angle_{};
    std::array<Needle_Place, Dial_Needle_Count> needle_place_{};
    std::array<std::vector<QLabel*>, Gauge_Count> gauge_scale_{};
    std::array<std::vector<QLabel*>, Gauge_Count> gauge_words_{}; // title, unit, maker
    std::array<std::vector<QLabel*>, 5> dial_scale_{};            // dial faces 0-4 (3, 4: dial 3's halves)
    std::vector<QLabel*> dial_makers_;
};
