/*
 * Simulates the ECU in memory, so that offline work sees frames change as its commands are carried
 * out. A stored command waits until the next step, which decodes it, applies it to the cursor,
 * page, range mode or memory, and then copies the shown page into the frame. Two paths take such
 * steps: the timer's path yields to the event loop and raises the frame as a signal, while the
 * direct path just returns the frame text. Both share one pending command and one pause state, so
 * a step on either side uses up the command for both.
 */
#include "ecu/sim/port_sim.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <QPointer>

#include "platform/clock.h"
#include "platform/dialogs.h"

cPortSim* objPortSim = nullptr;

cPortSim::cPortSim(QObject* parent)
    : QObject(parent), Sim_Frame_Text(Frame_Length, '\0')
{
    Init_Sim_Data();
    Sim_Timer.setTimerType(Qt::PreciseTimer);
    Sim_Timer.setInterval(Sim_Step_Ms);
    // The timer reaches this object directly, so no module-level reference is kept.
    connect(&Sim_Timer, &QTimer::timeout, this, &cPortSim::SimControle);
}

cPortSim::~cPortSim()
{
    Sim_Timer.stop();
}

void cPortSim::PortSimIn(const std::string& strCmdIn)
{
    Sim_Pending_Command = strCmdIn;
}

void cPortSim::StopSimControle()
{
    if (Sim_Timer.isActive())
        Sim_Timer.stop();
}

void cPortSim::StartSimControle()
{
    Init_Sim_Data();
    Sim_Frame.Page_Echo = 0;
    Sim_Frame.Cursor_Cell = 0;
    Sim_Page_Offset = 0;
    Sim_Max_Value = 255;

    // The first frame goes out at once; the host may unload us while it handles it.
    QPointer<cPortSim> self(this);
    SimControle();
    if (!self)
        return;

    Sim_Timer.start();
    if (!Sim_Timer.isActive()) {
        Beep();
        Message_Box(QStringLiteral("Timer Error"), Box_Buttons::Ok, Box_Icon::Critical);
    }
}

std::string cPortSim::getPortStr() const
{
    return Sim_Frame_Text;
}

void cPortSim::SimControle()
{
    // The timer keeps ticking through a pause. A command stored meanwhile stays pending and runs
    // in the first step after the pause is lifted.
    if (Sim_Pause_Mode != 0)
        return;

    // Each yield may run the host's frame handler, further commands, a nested
    // step or even our deletion: nothing is held across it but `self`.
    QPointer<cPortSim> self(this);
    Yield_Events();
    if (!self)
        return;

    // Runs after the first yield, so a command that a handler stores during that yield is still
    // carried out in this step.
    Run_Step();

    Yield_Events();
    if (!self)
        return;

    // A copy, so a handler that steps us again cannot change the text under itself.
    const std::string frame_text = Sim_Frame_Text;
    emit PortSimDataSend(frame_text);
    if (!self)
        return;

    // No check of `self` is needed after this yield, because no member is touched any more.
    Yield_Events();
}

std::string cPortSim::Step_Frame()
{
    if (Sim_Pause_Mode != 0)
        return std::string();
    // A step that carries out a pause command still returns its own frame; the empty text starts
    // with the step after it.
    Run_Step();
    return Sim_Frame_Text;
}

void cPortSim::Run_Step()
{
    // The command runs before the cells are copied, so the frame of this step already shows its
    // effect.
    Execute_Command(Decode_Command());
    const int offset = Sim_Page_Offset;
    // Only the cells are overwritten; page echo, cursor and range mode live in the same frame and
    // carry over from step to step. The highest block, at 1984, ends at 2048 and so fits the 2049
    // bytes.
    if (offset >= 0 && offset + Frame_Cells <= Sim_Memory_Size)
        std::memcpy(Sim_Frame.Bytes(), Sim_Memory.data() + offset, Frame_Cells);
    Sim_Frame_Text.assign(reinterpret_cast<const char*>(Sim_Frame.Bytes()), Frame_Length);
}

bool cPortSim::setDataValue(int Index, uint8_t tVal)
{
    if (Index < 0 || Index >= Sim_Memory_Size)
        return false;
    Sim_Memory[static_cast<size_t>(Index)] = tVal;
    return true;
}

uint8_t cPortSim::getDataValue(int Index, bool* ok) const
{
    const bool in_range = Index >= 0 && Index < Sim_Memory_Size;
    // An index out of range reads as 0, which a cell can hold too; only `ok` tells the two apart.
    if (ok)
        *ok = in_range;
    return in_range ? Sim_Memory[static_cast<size_t>(Index)] : 0;
}

void cPortSim::setModeOpperationNormal()
{
    // Disarms as well, so a later "." counts as a cell command again.
    Sim_Pause_Mode = 0;
    Transfer_Pause_Armed = false;
}

void cPortSim::Arm_Transfer_Pause()
{
    Transfer_Pause_Armed = true;
}

int cPortSim::Decode_Command()
{
    // Taken out before decoding, so each command runs once. A step with nothing pending falls
    // through to Cmd_None and repeats the frame from the current state.
    const std::string command = std::move(Sim_Pending_Command);
    Sim_Pending_Command.clear();
    if (command.size() != 1)
        return Cmd_None;

    const char c = command[0];
    switch (c) {
    case 'L': return Cmd_Left;
    case 'R': return Cmd_Right;
    case 'I': return Cmd_Up;
    case 'D': return Cmd_Down;
    case 'U': return Cmd_Up_8;
    case 'B': return Cmd_Down_8;
    case 'C': return Cmd_Config;
    case 'N': return Cmd_Range_Back;
    case 'Q': return Cmd_Range_Forward;
    case 'G': return Cmd_Nothing_G;
    case 'K': return Cmd_Other_Half;
    case 'O': return Cmd_Pause_Write;
    // Unarmed, "." is the cell command for cell 46, which the simulator ignores.
    case '.': return Transfer_Pause_Armed ? Cmd_Pause_Read : Cmd_None;
    default: break;
    }
    // 'a' is page 0 and '{', the character after 'z', is page 26, the last map page.
    if (c >= 'a' && c <= '{')
        return Cmd_First_Page + (c - 'a');
    return Cmd_None;
}

int cPortSim::Cell_Index(int block_offset) const
{
    // With the cursor at 64, a map page reaches the first cell of the next one: page 3 gives 192 +
    // 64 = 256. On the configuration page it gives 1984 + 64 = 2048, the extra byte at the end of
    // the memory.
    const int index = block_offset + Sim_Frame.Cursor_Cell;
    return (index >= 0 && index < Sim_Memory_Size) ? index : -1;
}

void cPortSim::Execute_Command(int code)
{
    const bool page_command = code >= Cmd_First_Page && code <= Cmd_Last_Page;
    // Must run before the page echo changes below, as it tests the page being left. Between map
    // pages the cursor keeps its cell.
    if (page_command && Sim_Frame.Page_Echo > Sim_Last_Map_Page)
        Sim_Frame.Cursor_Cell = 0;

    uint8_t& cursor = Sim_Frame.Cursor_Cell;
    if (page_command) {
        const int page = code - Cmd_First_Page;
        if (Sim_Frame.Page_Echo != page) {
            Sim_Frame.Page_Echo = static_cast<uint8_t>(page);
            Sim_Max_Value = 255;
            Sim_Page_Offset = static_cast<int16_t>(64 * page);
        }
        return;
    }

    switch (code) {
    case Cmd_Left:
        if (cursor > 0)
            --cursor;
        break;
    case Cmd_Right:
        // 64, one past the shown cells, is reachable on purpose.
        if (cursor < Frame_Cells)
            ++cursor;
        break;
    case Cmd_Other_Half:
        // Cell 5 goes to 37 and back to 5; the cursor at 64 goes to 32.
        cursor = cursor < 32 ? static_cast<uint8_t>(cursor + 32) : static_cast<uint8_t>(cursor - 32);
        break;
    case Cmd_Up:
    case Cmd_Up_8:
    case Cmd_Down:
    case Cmd_Down_8: {
        const int index = Cell_Index(Sim_Page_Offset);
        if (index < 0)
            break;
        const int cell = Sim_Memory[static_cast<size_t>(index)];
        // Worked out as int so that the limits catch what a byte would wrap: 250 + 8 = 258 becomes
        // 255, and 3 - 8 = -5 becomes 0.
        int v = cell;
        if (code == Cmd_Up || code == Cmd_Up_8) {
            v += code == Cmd_Up ? 1 : 8;
            v = std::min(v, static_cast<int>(Sim_Max_Value));
        } else {
            v -= code == Cmd_Down ? 1 : 8;
            v = std::max(v, 0);
        }
        // The new value comes from the shown cell alone. In a range mode the other pages take that
        // same value, not a step from their own.
        Set_Sim_Cell(static_cast<uint8_t>(v));
        break;
    }
    case Cmd_Config:
        if (Sim_Frame.Page_Echo != Config_Page) {
            Sim_Frame.Page_Echo = Config_Page;
            cursor = 0;
            Sim_Max_Value = 255;
            Sim_Page_Offset = Sim_Config_Offset;
        }
        break;
    case Cmd_Pause_Write:
        Sim_Pause_Mode = 1;
        break;
    case Cmd_Pause_Read:
        Sim_Pause_Mode = 2;
        // One arming serves one pause; the next "." needs a new one.
        Transfer_Pause_Armed = false;
        break;
    case Cmd_Range_Forward:
        // Forward jumps from '0' straight to '2', while back goes '2', '1', '0'. So '1' is entered
        // from '2', and forward does nothing there.
        if (Sim_Frame.Range_Mode == '0')
            Sim_Frame.Range_Mode = '2';
        break;
    case Cmd_Range_Back:
        if (Sim_Frame.Range_Mode == '2')
            Sim_Frame.Range_Mode = '1';
        else if (Sim_Frame.Range_Mode == '1')
            Sim_Frame.Range_Mode = '0';
        break;
    default:
        break;
    }
}

void cPortSim::Set_Sim_Cell(uint8_t value)
{
    const int page = Sim_Frame.Page_Echo;
    auto write_block = [this, value](int block) {
        const int index = Cell_Index(64 * block);
        if (index >= 0)
            Sim_Memory[static_cast<size_t>(index)] = value;
    };
    auto write_at_cursor = [this, value] {
        const int index = Cell_Index(Sim_Page_Offset);
        if (index >= 0)
            Sim_Memory[static_cast<size_t>(index)] = value;
    };

    // Pages above the last map page do not lie at 64 times their number, so the range modes are
    // passed over and just the shown cell is written.
    if (page > Sim_Last_Map_Page) {
        write_at_cursor();
        return;
    }
    switch (Sim_Frame.Range_Mode) {
    case '1':
        for (int i = 0; i <= Sim_Last_Map_Page; ++i)
            write_block(i);
        break;
    case '2':
        // Writes the shown page and up to three after it, stopping at the last map page: from page
        // 25, only 25 and 26.
        for (int j = page; j <= std::min(page + 3, Sim_Last_Map_Page); ++j)
            write_block(j);
        break;
    default:
        write_at_cursor();
        break;
    }
}
