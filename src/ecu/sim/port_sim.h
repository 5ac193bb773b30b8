#pragma once
// The simulated ECU for offline work: a 2049-byte memory, the ECU's
// one-character commands executed one per 30 ms step, and an 86-byte frame
// raised after every step.
#include <array>
#include <cstdint>
#include <string>
#include <QObject>
#include <QTimer>

#include "ecu/ecu_frame.h"

class cPortSim;

// The main window's simulator object, made when the main window loads.
extern cPortSim* objPortSim;

constexpr int Sim_Memory_Size = 2049; // the chip image plus one byte beyond it
constexpr int Sim_Step_Ms = 30;
constexpr int Sim_Config_Offset = 1984;
constexpr int Sim_Last_Map_Page = 26;

class cPortSim : public QObject {
    Q_OBJECT
public:
    explicit cPortSim(QObject* parent = nullptr);
    ~cPortSim() override;

    cPortSim(const cPortSim&) = delete;
    cPortSim& operator=(const cPortSim&) = delete;

    // Stores the command for the next step; a command still pending is replaced.
    void PortSimIn(const std::string& strCmdIn);
    void StopSimControle();
    // Reloads the image, runs one step at once and starts the 30 ms timer.
    void StartSimControle();
    // The frame of the last step: 86 raw bytes (all zero before the first step).
    std::string getPortStr() const;
    // One step; returns at once while paused.
    void SimControle();
    // One step as its end of the port takes it: no yield and no event; the
    // frame of the step, or the empty text while paused.
    std::string Step_Frame();
    // Index 0 to 2048 only; anything else is refused and memory stays as it was.
    bool setDataValue(int Index, uint8_t tVal);
    uint8_t getDataValue(int Index, bool* ok = nullptr) const;
    void setModeOpperationNormal();

    // An offline transfer arms this before it sends "."; only then does "."
    // pause, since otherwise it is the cell command for cell 46.
    void Arm_Transfer_Pause();

    bool Is_Timer_Running() const { return Sim_Timer.isActive(); }
    bool Is_Paused() const { return Sim_Pause_Mode != 0; }

signals:
    void PortSimDataSend(const std::string& strSimData);

private:
    enum Command_Code : int {
        Cmd_Left = 0, Cmd_Right = 1, Cmd_Up = 2, Cmd_Down = 3, Cmd_Up_8 = 4, Cmd_Down_8 = 5,
        Cmd_Config = 8, Cmd_First_Page = 16, Cmd_Last_Page = 42, Cmd_Pause_Read = 46,
        Cmd_Nothing_G = 47, Cmd_Other_Half = 48, Cmd_Pause_Write = 49, Cmd_Range_Forward = 50,
        Cmd_Range_Back = 51, Cmd_None = 52
    };

    // Decodes and executes the pending command and builds the frame.
    void Run_Step();
    int Decode_Command();
    void Execute_Command(int code);
    void Set_Sim_Cell(uint8_t value);
    void Init_Sim_Data();
    // The memory index of the cell at the cursor in block `block_offset`,
    // or -1 when it would fall outside the memory.
    int Cell_Index(int block_offset) const;

    std::array<uint8_t, Sim_Memory_Size> Sim_Memory{};
    Ecu_Frame Sim_Frame{};
    int16_t Sim_Page_Offset = 0;
    uint8_t Sim_Max_Value = 255; // a step before the first start never lowers a cell
    std::string Sim_Pending_Command;
    uint8_t Sim_Pause_Mode = 0;
    bool Transfer_Pause_Armed = false;
    std::string Sim_Frame_Text;
    QTimer Sim_Timer;
};
