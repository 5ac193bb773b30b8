/*
 * Builds the widgets a Live_Panel works on and drives that panel through global state.
 * Panel_Screen places the boxes from a pixel size, hands their pointers to the panel in a host,
 * and counts the panel's callbacks. Panel_Test resets and fills the globals first, because a
 * layout run takes its alarm limits from them, and then lays the panel out once. Each Tick copies
 * a built frame into Live_Frame before the panel's own tick reads it, and Row and Caption read the
 * resulting label texts back.
 */
#include "panel_fixture.h"

#include "ecu/connection.h"
#include "ecu/lambda_types.h"
#include "ecu/setup_read.h"
#include "live_panel/panel_label.h"
#include "platform/numeric.h"

namespace {
// Pixels per vertical unit, about 3.86, so Y_Px(2) is 7.72 and rounds to 8.
constexpr double Y_Unit_Px = 57.902 / 15;
int Y_Px(double units) { return Round_To<int>(units * Y_Unit_Px); }
} // namespace

Panel_Screen::Panel_Screen(int width, int height)
{
    Screen.resize(width, height);
    const double scale_height = height / Y_Unit_Px;
    // 1280 pixels make 19200 and 1200 make exactly 18000, so both take the wide branch here.
    const bool wide = width * 15 >= 18000;

    Label42 = new QWidget(&Screen);
    Label42->setGeometry(wide ? 20 : 5, Y_Px(2), Round_To<int>(wide ? width / 8.0 : width / 10.0),
                         Y_Px(scale_height - 5));
    for (int n = 0; n < 9; ++n) {
        Label26[static_cast<size_t>(n)] = new QLabel(Label42);
        Analog[static_cast<size_t>(n)] = new QLabel(QStringLiteral("0"), Label42);
        Analog[static_cast<size_t>(n)]->setGeometry(4, 10 + n * 40, Label42->width() - 8, 30);
    }
    const QString captions[9] = {"AFR mV", "POT I", "POT F", "AIR TMP", "TEMP ", "VOLTS", "TPS", "MAP", "RPM"};
    for (int n = 0; n < 9; ++n)
        Label26[static_cast<size_t>(n)]->setText(captions[n]);

    pic_Back = new QWidget(&Screen);
    // At 1280 wide this starts at 20 + 160 + 10 = 190, which puts pic_Panel at 190 + 637 + 5 =
    // 832.
    pic_Back->setGeometry(Label42->x() + Label42->width() + 10, Label42->y(), 637, Y_Px(scale_height * 2 / 3));
    Ignition_Graph = new QWidget(pic_Back);
    Ignition_Graph->setGeometry(0, pic_Back->height() / 2, pic_Back->width(), pic_Back->height() / 2);
    pic_Panel = new Picture_Box(&Screen);
    pic_Panel->setGeometry(pic_Back->x() + pic_Back->width() + 5, Label42->y(), Round_To<int>(width / 6.0),
                           Label42->height());
    pic_Panel->hide();

    Panel_Host host;
    host.Screen = &Screen;
    host.pic_Panel = pic_Panel;
    host.pic_Back = pic_Back;
    host.Label42 = Label42;
    host.Label26 = Label26;
    host.Analog = Analog;
    host.Ignition_Graph = Ignition_Graph;
    // Both callbacks reach the counters through this, so the object has to stay at its address
    // while the panel lives.
    Context.Page_Captions = [this] { ++Page_Caption_Calls; };
    Context.Stop_Ramp = [this] { ++Ramp_Stops; };
    Panel = std::make_unique<Live_Panel>(host, Context, nullptr);
    Screen.show();
}

// The panel goes first, while the widgets its host points to still exist.
Panel_Screen::~Panel_Screen() { Panel.reset(); }

void Set_Typical_Setup()
{
    ::Setup.Cylinder_Count = 4;
    ::Setup.Trigger_Degrees = 40;
    ::Setup.Inj_Ms_Per_Count = 0.029f;
    ::Setup.Ignition_Divide = 2;
    ::Setup.Coil_Charge_Ms = 3;
    ::Setup.Cold_Accel_Mode = 10;
    ::Setup.Dual_Map_Mode = 2;
    ::Setup.Alarm_Limits = Default_Alarm_Limits;
    Connection.Chip_Family = Chip_Fuel;
}

void Reset_Panel_Globals()
{
    ::Setup = Ecu_Setup{};
    Live_Frame = Ecu_Frame{};
    Connection = Connection_Info{};
}

void Panel_Test::SetUp()
{
    Reset_Panel_Globals();
    Set_Typical_Setup();
    screen = std::make_unique<Panel_Screen>(1280, 800);
    panel = screen->Panel.get();
    panel->Layout_Panel();
}

void Panel_Test::TearDown()
{
    screen.reset();
    Reset_Panel_Globals();
}

void Panel_Test::Tick(const Frame_Builder& frame)
{
    Live_Frame = frame.Frame();
    panel->Tick();
}

QString Panel_Test::Row(int k) const { return panel->Row_Value[static_cast<size_t>(k)]->text(); }

QString Panel_Test::Caption(int k) const { return panel->lbl_Disp[static_cast<size_t>(k)]->text(); }
