// One owner of the line: while an exchange holds it, the link sends only what
// the exchange's own code sends, never what runs in its yields or between
// its steps.
#include <gtest/gtest.h>

#include "ecu/line_hold.h"
#include "ecu/serial_link.h"
#include "platform/clock.h"
#include "support/memory_end.h"
#include "support/program_fixture.h"

namespace {

class Line_Hold_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        Reset_Serial_Link();
        Use_End(&memory);
    }
    void TearDown() override
    {
        Use_End(nullptr);
        Reset_Serial_Link();
    }
    Memory_End memory;
};

} // namespace

TEST_F(Line_Hold_Test, AnExchangeSpeaksAloneAndItsStepsJoinIt)
{
    {
        const Line_Exchange write(QStringLiteral("write"));
        ASSERT_TRUE(write.Taken());
        EXPECT_TRUE(Send_Command("I"));
        {
            // A step of the same exchange (the setup read inside a write).
            const Line_Exchange step(QStringLiteral("setup read"));
            EXPECT_TRUE(step.Taken());
            EXPECT_TRUE(Send_Command("C"));
        }
        EXPECT_EQ(Line_Holder(), QStringLiteral("write"));
        {
            // A key or a timer served in the exchange's yield: refused.
            const Event_Nesting_Scope yield;
            EXPECT_FALSE(May_Send());
            EXPECT_FALSE(Send_Command("Y"));
            EXPECT_EQ(Send_Tracked("U"), 0u);
            const Line_Exchange other(QStringLiteral("chip switch"));
            EXPECT_FALSE(other.Taken());
        }
        EXPECT_TRUE(Send_Command("D"));
    }
    EXPECT_FALSE(Line_Held());
    EXPECT_TRUE(Send_Command("J"));
    EXPECT_EQ(memory.Sent(), "ICDJ");
}

TEST_F(Line_Hold_Test, AHeldRampSpeaksOnlyWhileItActs)
{
    Line_Hold ramp;
    ASSERT_TRUE(ramp.Take(QStringLiteral("ramp")));
    EXPECT_TRUE(ramp.Take(QStringLiteral("ramp"))); // already its own
    // Between its steps nobody speaks: not a key, not another exchange.
    EXPECT_FALSE(Send_Command("R"));
    EXPECT_FALSE(Line_Exchange(QStringLiteral("page selection")).Taken());
    Line_Hold other;
    EXPECT_FALSE(other.Take(QStringLiteral("write")));
    {
        const Line_Hold::Acting step(ramp);
        EXPECT_TRUE(Send_Command("I"));
        EXPECT_TRUE(Exchange_On_Stack());
    }
    EXPECT_FALSE(Exchange_On_Stack());
    ramp.Release();
    EXPECT_TRUE(other.Take(QStringLiteral("write")));
    other.Release();
    EXPECT_EQ(memory.Sent(), "I");
}
