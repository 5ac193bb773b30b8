#pragma once
// The serial link with its port open on Test_Ecu (COM1, 57600 baud), and the
// main window's watchdog calls counted instead of acted on.
#include <string>
#include <gtest/gtest.h>

#include "core/shell_services.h"
#include "support/com_ports.h"
#include "support/dialog_script.h"
#include "support/test_ecu.h"

class Counting_Services : public Shell_Services {
public:
    int Watchdog_Calls = 0;
    int Watchdog_Restarts = 0;
    void tmr_Status_Timer() override { ++Watchdog_Calls; }
    void NoComm_Status_Reset() override { ++Watchdog_Restarts; }
    // The rest is the main window's own (it is created, not loaded).
    void Set_Status_Text(const QString& text, int panel, int mode) override;
    QString Status_Text(int panel) const override;
    QMdiArea* Mdi_Area() override;
    QWidget* Main_Widget() override;
};

class Serial_Fixture : public ::testing::Test {
protected:
    explicit Serial_Fixture(Test_Ecu_Options options = {}) : ecu(options), ports({{1, ecu.Slave_Path()}}) {}
    void SetUp() override;
    void TearDown() override;

    // Everything sent so far, once the ECU has had time to read at least that much.
    std::string Wire(size_t at_least);
    static std::string Byte(int value) { return std::string(1, static_cast<char>(value)); }

    Test_Ecu ecu;
    Com_Port_Setup ports;
    Counting_Services services;
    Dialog_Script script;
};
