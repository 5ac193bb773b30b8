#pragma once
// A simulator that has been started (image loaded, page 0, cursor 0) and then
// stopped, so each test drives its steps by hand.
#include <array>
#include <cstdint>
#include <string>
#include <gtest/gtest.h>

#include "ecu/ecu_frame.h"
#include "ecu/sim/port_sim.h"

inline uint8_t Byte_At(const std::string& frame, int i)
{
    return static_cast<uint8_t>(frame.at(static_cast<size_t>(i)));
}

class Sim_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim.StartSimControle();
        sim.StopSimControle();
    }

    // Stores `command` and runs one step; returns the frame the step built.
    std::string Step(const std::string& command)
    {
        sim.PortSimIn(command);
        sim.SimControle();
        return sim.getPortStr();
    }

    void Steps(std::initializer_list<std::string> commands)
    {
        for (const auto& c : commands)
            Step(c);
    }

    void Cursor_To(int cell)
    {
        while (Cursor() < cell)
            Step("R");
        while (Cursor() > cell)
            Step("L");
    }

    std::array<uint8_t, Sim_Memory_Size> Memory() const
    {
        std::array<uint8_t, Sim_Memory_Size> m{};
        for (int i = 0; i < Sim_Memory_Size; ++i)
            m[static_cast<size_t>(i)] = sim.getDataValue(i);
        return m;
    }

    uint8_t Frame(int byte) const { return Byte_At(sim.getPortStr(), byte); }
    int Page() const { return Frame(Frame_Byte::Page_Echo); }
    int Cursor() const { return Frame(Frame_Byte::Cursor_Cell); }
    char Range() const { return static_cast<char>(Frame(Frame_Byte::Range_Mode)); }

    cPortSim sim;
};
