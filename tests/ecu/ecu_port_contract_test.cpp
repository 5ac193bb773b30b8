// What the serial link may rely on at every end of the ECU's port: the serial
// line's, the simulated ECU's main and bulk ends, and the tests' bytes in
// memory. Each end is driven from its far side as it is in use.
#include <functional>
#include <memory>
#include <unistd.h>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "ecu/ecu_frame.h"
#include "ecu/ecu_port.h"
#include "ecu/serial_end.h"
#include "ecu/sim/port_sim.h"
#include "ecu/sim/sim_end.h"
#include "platform/comm_port.h"
#include "support/com_ports.h"
#include "support/memory_end.h"
#include "support/pty_pair.h"

namespace {

class End_Under_Test {
public:
    virtual ~End_Under_Test() = default;
    virtual Ecu_Port& End() = 0;
    // Makes the far side send at least `count` bytes.
    virtual void Provoke(int count) = 0;
    // False for an end whose far side sends unasked (the simulated ECU streams).
    virtual bool Quiet() const { return true; }
    // Closes the end; false when it cannot be closed.
    virtual bool Close() { return false; }
};

class Serial_Under_Test : public End_Under_Test {
public:
    Serial_Under_Test() : ports_({{1, pty_.Slave_Path()}})
    {
        port_.Set_CommPort(1);
        port_.Set_Settings("230400,N,8,1");
        port_.Set_RThreshold(Frame_Length);
        port_.Set_PortOpen(true);
    }
    Ecu_Port& End() override { return end_; }
    void Provoke(int count) override
    {
        const std::string bytes(static_cast<size_t>(count), 'x');
        ASSERT_EQ(::write(pty_.Master_Fd(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    bool Close() override { return port_.Set_PortOpen(false); }

private:
    Pty_Pair pty_;
    Com_Port_Setup ports_;
    Comm_Port port_;
    Serial_End end_{port_};
};

class Sim_Under_Test : public End_Under_Test {
public:
    Sim_Under_Test()
    {
        end_.Set_Open(true);
        sim_.StartSimControle(); // as going offline does
    }
    Ecu_Port& End() override { return end_; }
    // The simulated ECU sends a frame every 30 ms; a wait steps it.
    void Provoke(int count) override
    {
        QElapsedTimer timer;
        timer.start();
        while (end_.Bytes_Waiting() < count && timer.elapsed() < 10000)
            end_.Wait_For_Input(100);
    }
    bool Quiet() const override { return false; }
    bool Close() override
    {
        end_.Set_Open(false);
        return true;
    }

protected:
    cPortSim sim_;
    Sim_End end_{sim_};
};

class Sim_Bulk_Under_Test : public Sim_Under_Test {
public:
    Sim_Bulk_Under_Test() : bulk_(end_.Open_Bulk_End(nullptr)) { bulk_->Output("G"); }
    Ecu_Port& End() override { return *bulk_; }
    // Each "." of a chip read brings one byte of the chip.
    void Provoke(int count) override { bulk_->Output(std::string(static_cast<size_t>(count), '.')); }
    bool Quiet() const override { return true; }
    bool Close() override
    {
        end_.Close_Bulk_End();
        return true;
    }

private:
    Ecu_Port* bulk_;
};

class Memory_Under_Test : public End_Under_Test {
public:
    Ecu_Port& End() override { return end_; }
    void Provoke(int count) override { end_.Feed(std::string(static_cast<size_t>(count), 'x')); }

private:
    Memory_End end_;
};

struct End_Kind {
    const char* Name;
    std::function<std::unique_ptr<End_Under_Test>()> Make;
};

class Ecu_Port_Contract : public ::testing::TestWithParam<End_Kind> {
protected:
    // Waits with a generous bound, without the event loop, until `count` bytes wait.
    static bool Waiting(Ecu_Port& end, int count)
    {
        QElapsedTimer timer;
        timer.start();
        while (end.Bytes_Waiting() < count) {
            if (timer.elapsed() > 10000)
                return false;
            end.Wait_For_Input(50);
        }
        return true;
    }
};

} // namespace

TEST_P(Ecu_Port_Contract, BytesComeInOrderAndEveryByteTakenOrThrownAwayIsCounted)
{
    const std::unique_ptr<End_Under_Test> under_test = GetParam().Make();
    Ecu_Port& end = under_test->End();
    ASSERT_TRUE(end.Is_Open());
    end.Clear_Input();
    const uint64_t start = end.Bytes_Taken();

    if (under_test->Quiet()) {
        EXPECT_FALSE(end.Wait_For_Input(20)); // nothing asked, nothing comes
        EXPECT_EQ(end.Bytes_Waiting(), 0);
        EXPECT_EQ(end.Input(10), std::string());
    }

    under_test->Provoke(2 * Frame_Length);
    ASSERT_TRUE(Waiting(end, 2 * Frame_Length));
    const int waiting = end.Bytes_Waiting();

    // A look takes nothing; a take returns what the look saw.
    const std::string seen = end.Peek(10);
    ASSERT_EQ(seen.size(), 10u);
    EXPECT_EQ(end.Bytes_Waiting(), waiting);
    EXPECT_EQ(end.Bytes_Taken(), start);
    EXPECT_EQ(end.Input(10), seen);
    EXPECT_EQ(end.Bytes_Waiting(), waiting - 10);
    EXPECT_EQ(end.Bytes_Taken(), start + 10);

    // No count takes nothing; a count past what waits takes what waits.
    EXPECT_EQ(end.Input(0), std::string());
    EXPECT_EQ(end.Input(-3), std::string());
    EXPECT_EQ(end.Peek(-3), std::string());
    EXPECT_EQ(end.Bytes_Taken(), start + 10);
    if (under_test->Quiet()) {
        EXPECT_EQ(end.Input(100000).size(), static_cast<size_t>(waiting - 10));
        EXPECT_EQ(end.Bytes_Taken(), start + static_cast<uint64_t>(waiting));
    }

    // Thrown away is counted as taken.
    under_test->Provoke(Frame_Length);
    ASSERT_TRUE(Waiting(end, Frame_Length));
    const uint64_t before_clear = end.Bytes_Taken();
    const int cleared = end.Clear_Input();
    EXPECT_GE(cleared, Frame_Length);
    EXPECT_EQ(end.Bytes_Taken(), before_clear + static_cast<uint64_t>(cleared));
    if (under_test->Quiet()) {
        EXPECT_EQ(end.Bytes_Waiting(), 0);
    }
}

TEST_P(Ecu_Port_Contract, HoldsSeesBytesStillOnTheLineAndAgreesWithWhatWaits)
{
    const std::unique_ptr<End_Under_Test> under_test = GetParam().Make();
    Ecu_Port& end = under_test->End();
    end.Clear_Input();
    EXPECT_TRUE(end.Holds(0));
    EXPECT_TRUE(end.Holds(-1));
    if (under_test->Quiet()) {
        EXPECT_FALSE(end.Holds(1));
        // Asked alone, with no wait and no event loop between, it still sees
        // bytes that reached the end after it last looked.
        under_test->Provoke(Frame_Length);
        QElapsedTimer timer;
        timer.start();
        while (!end.Holds(Frame_Length) && timer.elapsed() < 10000)
            QThread::msleep(1);
    } else {
        under_test->Provoke(Frame_Length);
    }
    ASSERT_TRUE(end.Holds(Frame_Length));
    const uint64_t taken = end.Bytes_Taken();
    const int waiting = end.Bytes_Waiting();
    EXPECT_TRUE(end.Holds(waiting));
    EXPECT_EQ(end.Bytes_Taken(), taken); // a look takes nothing
    if (under_test->Quiet()) {
        EXPECT_FALSE(end.Holds(waiting + 1));
    }
    const std::string first = end.Input(1);
    EXPECT_TRUE(end.Holds(waiting - 1));
    EXPECT_EQ(end.Bytes_Waiting(), waiting - 1);
    EXPECT_EQ(first.size(), 1u);
}

TEST_P(Ecu_Port_Contract, ArrivalIsAnnouncedFromTheEventLoopAndAClosedEndTakesNothing)
{
    const std::unique_ptr<End_Under_Test> under_test = GetParam().Make();
    Ecu_Port& end = under_test->End();
    int announced = 0;
    QObject::connect(&end, &Ecu_Port::Data_Arrived, [&announced] { ++announced; });
    if (under_test->Quiet()) {
        under_test->Provoke(Frame_Length);
        EXPECT_EQ(announced, 0); // not from inside the far side's send
    }
    QElapsedTimer timer;
    timer.start();
    while (announced == 0 && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GT(announced, 0);
    EXPECT_GT(end.Bytes_Waiting(), 0);

    if (!under_test->Close())
        return; // bytes in memory cannot be closed
    EXPECT_FALSE(end.Is_Open());
    EXPECT_FALSE(end.Output("C"));
    EXPECT_FALSE(end.Wait_For_Input(20));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, Ecu_Port_Contract,
    ::testing::Values(End_Kind{"serial", [] { return std::unique_ptr<End_Under_Test>(new Serial_Under_Test); }},
                      End_Kind{"simulated", [] { return std::unique_ptr<End_Under_Test>(new Sim_Under_Test); }},
                      End_Kind{"simulated_bulk",
                               [] { return std::unique_ptr<End_Under_Test>(new Sim_Bulk_Under_Test); }},
                      End_Kind{"memory", [] { return std::unique_ptr<End_Under_Test>(new Memory_Under_Test); }}),
    [](const ::testing::TestParamInfo<End_Kind>& info) { return std::string(info.param.Name); });
