#pragma once
// The whole program connected to Test_Ecu with the tuning screen open: the
// ECU set up as a six-cylinder engine whose ignition limit is the raw byte
// 100, and helpers to press keys on the screen and wait for what it shows.
#include <string>
#include <QFrame>
#include <QLabel>
#include <QTest>

#include "controls/user_com_button.h"
#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/lambda_types.h"
#include "ecu/serial_link.h"
#include "ecu/setup_read.h"
#include "map_screens/frm_accel.h"
#include "map_screens/frm_auxillary_maps.h"
#include "map_screens/frm_correct_fuel.h"
#include "map_screens/frm_tuner.h"
#include "platform/picture_box.h"
#include "platform/screen_pace.h"
#include "platform/vb_timer.h"
#include "shell/frm_main.h"
#include "support/program_fixture.h"
#include "support/test_ecu.h"

class Tuner_Fixture : public Program_Fixture {
protected:
    void SetUp() override
    {
        Program_Fixture::SetUp();
        Tuner().Reset_Window_State();
        Current_Lambda = Lambda_Type{};
    }
    void TearDown() override
    {
        Tuner().Unload();
        Tuner().Reset_Window_State();
        Current_Lambda = Lambda_Type{};
        Program_Fixture::TearDown();
    }

    static frm_Tuner& Tuner() { return frm_Tuner::Instance(); }

    // Six cylinders, trigger at 25 degrees (ignition limit 100), connected,
    // the tuning screen open and drawing. A rotary engine (byte 9, four
    // rotors' worth) has the same limit with the trigger at 39 degrees.
    void Connect(Test_Ecu& ecu, uint8_t cylinders_byte = 11, uint8_t trigger_degrees = 25)
    {
        Set_Up_Engine(ecu, cylinders_byte, trigger_degrees);
        Start_Program({{1, ecu.Slave_Path()}});
        ASSERT_TRUE(Connected(20000));
        ASSERT_TRUE(Run_Until([] { return Tuner().Is_Loaded() && Tuner().Display_On; }, 5000));
        ASSERT_EQ(Tuner().Ign_Limit, 100);
        ASSERT_TRUE(ecu.Wait_For_Frames(3, 10000));
        Run_For(50);
    }

    // The configuration Connect gives the ECU: one the setup read finds sound.
    static void Set_Up_Engine(Test_Ecu& ecu, uint8_t cylinders_byte = 11, uint8_t trigger_degrees = 25)
    {
        ecu.Set_Cell(Ecu_Chip::Fuel, 62, 0, cylinders_byte);
        ecu.Set_Cell(Ecu_Chip::Fuel, 62, 1, 1);                // ignition divide
        ecu.Set_Cell(Ecu_Chip::Fuel, 63, 15, trigger_degrees); // byte 47
    }

    // The keeper of the screen in front. Page and chip commands go through
    // it as the screen's own do: sent behind its back, a screen still taking
    // its place back (after a key or an activation on a busy machine) would
    // select its old page again over them.
    static Place_Keeper& Front_Keeper()
    {
        for (Bar_Map_Screen* screen : {static_cast<Bar_Map_Screen*>(&frm_Auxillary_Maps::Instance()),
                                       static_cast<Bar_Map_Screen*>(&frm_Accel::Instance()),
                                       static_cast<Bar_Map_Screen*>(&frm_Correct_Fuel::Instance())}) {
            if (screen->Is_Loaded())
                return screen->Keeper;
        }
        return Tuner().Keeper;
    }

    // Shows a page and puts the cursor on a cell with the program's own page
    // and cell commands (the link expects what they bring, and nothing the
    // ECU did by itself), and waits until the screen has drawn it. The page
    // command is the screen's own, or one another window sent behind its back.
    enum class Sent_By { Screen, Another_Window };
    void Show(Test_Ecu& ecu, int page, int cursor, char range_mode = '0', Sent_By by = Sent_By::Screen)
    {
        // Commands still on the line would land after the settings below.
        ASSERT_TRUE(ecu.Wait_For_Frames(2, 10000));
        ecu.Set_Range_Mode(range_mode);
        if (by == Sent_By::Screen) {
            Front_Keeper().Send(Page_Byte(page));
        } else {
            // Only once the screen has its own place: while it still takes
            // the ECU there it would take it back from under this command.
            ASSERT_TRUE(Run_Until([] { return !Front_Keeper().Reselecting; }, 10000));
            ASSERT_TRUE(Send_Command(Page_Byte(page)));
        }
        ASSERT_TRUE(Send_Command(Byte(cursor)));
        ASSERT_TRUE(Run_Until([&] { return ecu.Page() == page && ecu.Cursor() == cursor; }, 10000));
        Wait_For_Frame(ecu);
    }

    // Moves the cursor with the program's own cell command and waits until
    // the screen has drawn it.
    void Move_Cursor(Test_Ecu& ecu, int cell)
    {
        ASSERT_TRUE(Send_Command(Byte(cell)));
        ASSERT_TRUE(Run_Until([&] { return ecu.Cursor() == cell; }, 10000));
        Wait_For_Frame(ecu);
    }

    // Waits until the frame record shows what the ECU shows, in a frame
    // that ended after now (plus one more frame, so the screen has drawn it),
    // then clears the wire record. Frames still waiting from before a chip
    // switch may show the same page of the other chip, and a screen judges
    // its keys by frames after its commands. What the ECU shows is asked
    // afresh each time: on a busy machine a command the program sends a
    // little later (the cursor it puts back) may still change it.
    void Wait_For_Frame(Test_Ecu& ecu)
    {
        const uint64_t since = Stream_Mark();
        ASSERT_TRUE(Run_Until(
            [&] {
                const std::string expected = ecu.Current_Frame();
                const Ecu_Frame& f = Live_Frame;
                return std::string(reinterpret_cast<const char*>(f.Bytes()), 65) == expected.substr(0, 65)
                       && f.Page_Echo == static_cast<uint8_t>(expected[65])
                       && f.Cursor_Cell == static_cast<uint8_t>(expected[80])
                       && f.Range_Mode == static_cast<uint8_t>(expected[76])
                       && f.Chip_Code == static_cast<uint8_t>(expected[84])
                       && Frame_Taken_Since(since);
            },
            5000))
            << "the screen never saw the ECU's state: page " << int(Live_Frame.Page_Echo) << " cursor "
            << int(Live_Frame.Cursor_Cell) << " chip " << int(Live_Frame.Chip_Code) << ", the ECU shows page "
            << ecu.Page() << " cursor " << ecu.Cursor() << " chip " << ecu.Chip_Code() << " frames "
            << ecu.Frames_Sent() << " tuner loaded " << Tuner().Is_Loaded();
        ecu.Wait_For_Frames(2, 2000);
        Run_For(60);
        if (const Paced_Work* drawing = Front_Drawing(); drawing && drawing->Pending())
            Wait_For_Next_Drawing();
        ecu.Clear_Received();
    }
    // The drawing of the screen in front; null when it is not shown.
    static const Paced_Work* Front_Drawing()
    {
        for (Bar_Map_Screen* screen : {static_cast<Bar_Map_Screen*>(&frm_Auxillary_Maps::Instance()),
                                       static_cast<Bar_Map_Screen*>(&frm_Accel::Instance()),
                                       static_cast<Bar_Map_Screen*>(&frm_Correct_Fuel::Instance())}) {
            if (screen->Is_Loaded())
                return screen->isVisible() ? screen->Frame_Drawing : nullptr;
        }
        return Tuner().isVisible() ? Tuner().Frame_Drawing : nullptr;
    }
    // The screen draws at its beat, late on a busy machine: one drawing more
    // shows the newest frame taken.
    static bool Wait_For_Next_Drawing()
    {
        const Paced_Work* drawing = Front_Drawing();
        if (!drawing)
            return true;
        const int64_t drawings = drawing->Runs();
        return Run_Until([&] { return drawing->Runs() > drawings; }, 3000);
    }

    // Serves the program while the ECU puts `count` more frames on the line.
    static void Run_Frames(Test_Ecu& ecu, int count)
    {
        const int64_t until = ecu.Frames_Sent() + count;
        ASSERT_TRUE(Run_Until([&] { return ecu.Frames_Sent() >= until; }, 5000 + 100 * count));
        Run_For(60);
    }

    // Switches the ECU's chip as the program does, with its command, so the
    // link expects that chip's frames from now on.
    static void Switch_Chip(Test_Ecu& ecu, Ecu_Chip chip)
    {
        Front_Keeper().Send(chip == Ecu_Chip::Trig ? "X" : chip == Ecu_Chip::Fuel ? "Y" : "W");
        ASSERT_TRUE(Run_Until([&] { return ecu.Selected_Chip() == chip; }, 10000));
    }

    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&Tuner(), static_cast<Qt::Key>(key), modifiers);
    }

    static std::string Byte(int value) { return std::string(1, static_cast<char>(value)); }
    static std::string Page_Byte(int page) { return Byte(97 + page); }
};

// For tests that resize the main window: it gets its size back afterwards,
// since other tests count on the window they found.
class Tuner_Sized_Fixture : public Tuner_Fixture {
protected:
    void SetUp() override
    {
        Tuner_Fixture::SetUp();
        window_size_ = Main_Window().size();
    }
    void TearDown() override
    {
        Tuner_Fixture::TearDown();
        Main_Window().resize(window_size_);
    }

    // Starts the program on the ECU's port with the main window at `size`,
    // and waits until the tuning screen shows the ECU's frames.
    void Start_Sized(Test_Ecu& ecu, QSize size)
    {
        Start_Program({{1, ecu.Slave_Path()}});
        Main_Window().resize(size);
        ASSERT_TRUE(Connected(20000));
        ASSERT_TRUE(Run_Until([] { return Tuner().Is_Loaded() && Tuner().Display_On; }, 5000));
        ASSERT_TRUE(ecu.Wait_For_Frames(3, 10000));
        Run_For(50);
    }

private:
    QSize window_size_;
};
