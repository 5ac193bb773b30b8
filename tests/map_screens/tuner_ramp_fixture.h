#pragma once
// The tuning screen connected to Test_Ecu, with what ramp tests need: the
// ECU's memories to compare, and a ramp marked and started on page 2.
#include <string>
#include <vector>

#include "map_screens/tuner_fixture.h"

class Tuner_Ramp_Fixture : public Tuner_Fixture {
protected:
    // The three chips' memories, trig, fuel and aux.
    static std::vector<std::string> Images(const Test_Ecu& ecu)
    {
        return {ecu.Chip_Image(Ecu_Chip::Trig), ecu.Chip_Image(Ecu_Chip::Fuel), ecu.Chip_Image(Ecu_Chip::Aux)};
    }
    // The bytes that differ, as "chip page.cell before->after", leaving out
    // one page of the fuel chip (-1: none).
    static std::string Changes(const std::vector<std::string>& before, const std::vector<std::string>& after,
                               int fuel_page_allowed = -1)
    {
        std::string out;
        for (size_t chip = 0; chip < before.size(); ++chip)
            for (size_t a = 0; a < before[chip].size(); ++a) {
                if (before[chip][a] == after[chip][a] || (chip == 1 && static_cast<int>(a / 32) == fuel_page_allowed))
                    continue;
                out += std::to_string(chip) + ' ' + std::to_string(a / 32) + '.' + std::to_string(a % 32) + ' '
                       + std::to_string(static_cast<uint8_t>(before[chip][a])) + "->"
                       + std::to_string(static_cast<uint8_t>(after[chip][a])) + "; ";
            }
        return out;
    }
    static std::vector<int> Cells(const Test_Ecu& ecu, int page, int first, int last)
    {
        std::vector<int> out;
        for (int c = first; c <= last; ++c)
            out.push_back(ecu.Memory(Ecu_Chip::Fuel, page * 32 + c));
        return out;
    }
    // Marks cells 3 and 7 of page 2, which hold 10 and 20, with the cells
    // between far from the line, and starts the ramp with R; the ECU loses
    // the ramp's first cell command `lost` (-1: none).
    void Ramp_Between_Three_And_Seven(Test_Ecu& ecu, int lost = -1)
    {
        const uint8_t start[] = {10, 60, 3, 33, 20};
        for (int i = 0; i < 5; ++i)
            ecu.Set_Cell(Ecu_Chip::Fuel, 2, 3 + i, start[i]);
        ecu.Set_Cell(Ecu_Chip::Fuel, 2, 2, 90); // outside the ramp
        ecu.Set_Cell(Ecu_Chip::Fuel, 2, 8, 90);
        Show(ecu, 2, 3);
        Press(Qt::Key_Space);
        Show(ecu, 2, 7);
        Press(Qt::Key_Space);
        EXPECT_TRUE(Tuner().Ramp.Mark(4));
        EXPECT_TRUE(Tuner().Ramp.Mark(8));
        EXPECT_FALSE(Tuner().Ramp_Mark[4]->isHidden());
        if (lost >= 0)
            ecu.Lose_Next_Received(static_cast<uint8_t>(lost));
        Press(Qt::Key_R);
        EXPECT_TRUE(Tuner().Ramp.Ramp_Active);
        EXPECT_EQ(Panel_Text(2), QStringLiteral("Auto Ramping Graph..."));
    }
};

