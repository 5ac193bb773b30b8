// The four configuration jumps against Test_Ecu: a running ramp is stopped
// first, then page 62's command and, 200 ms later, the item's cell command.
#include <chrono>
#include <thread>
#include <vector>
#include <QTest>
#include <gtest/gtest.h>

#include "ecu/connection.h"
#include "live_panel/panel_commands.h"
#include "live_panel/panel_label.h"
#include "panel_fixture.h"
#include "platform/clock.h"
#include "support/real_time_clock.h"
#include "support/serial_fixture.h"

namespace {

// The real clock, with each sleep noted together with what the ECU had
// received by its end.
class Sleep_Recorder final : public Real_Time_Clock {
public:
    explicit Sleep_Recorder(const Test_Ecu& ecu) : ecu_(ecu) {}

    struct Sleep {
        int Ms;
        std::string Received;
    };
    std::vector<Sleep> Sleeps;

    void Sleep_Ms(int ms) override
    {
        Real_Time_Clock::Sleep_Ms(ms);
        Sleeps.push_back({ms, ecu_.Received()});
    }
    // The panel's command runs without serving the event queue.
    void Yield_Events() override {}

private:
    const Test_Ecu& ecu_;
};

class Config_Jump_Test : public Serial_Fixture {
protected:
    void SetUp() override
    {
        Serial_Fixture::SetUp();
        Reset_Panel_Globals();
        Set_Typical_Setup();
        screen = std::make_unique<Panel_Screen>(1280, 800);
        screen->Panel->Layout_Panel();
        // The ramp stop sees the line before anything of the jump went out.
        screen->Context.Stop_Ramp = [this] {
            ++ramp_stops;
            received_at_stop = ecu.Received();
        };
        ecu.Wait_For_Frames(1, 2000);
        ecu.Clear_Received();
    }
    void TearDown() override
    {
        screen.reset();
        Reset_Panel_Globals();
        Serial_Fixture::TearDown();
    }

    std::unique_ptr<Panel_Screen> screen;
    int ramp_stops = 0;
    std::string received_at_stop = "unset";
};

} // namespace

TEST_F(Config_Jump_Test, EachItemLabelStopsTheRampThenSendsPage62AndItsCell)
{
    struct Case {
        const char* name;
        Panel_Label* Live_Panel::*label;
        int cell;
        std::vector<int> sleeps;
    };
    const Case cases[] = {
        {"cylinders", &Live_Panel::lbl_Val_Eng_Cyl, 0, {200, 200}},
        {"injection factor", &Live_Panel::lbl_Val_Inj_Fac, 28, {200}},
        {"ignition divide", &Live_Panel::lbl_Val_Ign_Div, 1, {200}},
        {"trigger degrees", &Live_Panel::lbl_Val_Trg_Deg, 47, {200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ecu.Clear_Received();
        ramp_stops = 0;
        received_at_stop = "unset";
        Sleep_Recorder recorder(ecu);
        QTest::mouseClick(screen->Panel.get()->*c.label, Qt::LeftButton);

        const std::string page_62 = Byte(97 + 62); // 0x9F
        const std::string both = page_62 + Byte(c.cell);
        EXPECT_EQ(Wire(2), both); // exactly two characters
        EXPECT_EQ(ramp_stops, 1);
        EXPECT_EQ(received_at_stop, "");
        ASSERT_EQ(recorder.Sleeps.size(), c.sleeps.size());
        EXPECT_EQ(recorder.Sleeps[0].Ms, 200);
        EXPECT_EQ(recorder.Sleeps[0].Received, page_62); // the cell follows the wait
        if (c.sleeps.size() == 2) {
            EXPECT_EQ(recorder.Sleeps[1].Received, both);
        }
        EXPECT_TRUE(ecu.Wait_For_Received(both, 1000));
        // The ECU shows its configuration page with the cursor on the item.
        const int cell = c.cell;
        EXPECT_TRUE(QTest::qWaitFor([&] { return ecu.Page() == 62 && ecu.Cursor() == cell; }, 2000));
    }
}

TEST_F(Config_Jump_Test, WithoutARampStopOrWithACellOutsideTheTableAJumpSendsWhatItCan)
{
    screen->Context.Stop_Ramp = nullptr;
    Jump_To_Config_Item(Config_Cell::Trg_Degrees, false, nullptr);
    EXPECT_EQ(Wire(2), Byte(0x9F) + Byte(47));

    // A cell outside the table sends only the page.
    ecu.Clear_Received();
    Jump_To_Config_Item(200, false, nullptr);
    EXPECT_EQ(Wire(1), Byte(0x9F));
}
