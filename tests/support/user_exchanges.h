#pragma once
// The program started against the test's devices, with the long exchanges a
// user starts, each as the user starts it and each returning once it has
// ended: F4, F3 and "Upload Datalogging" with a name typed into the dialog
// that opens, and Apply on F5.
#include <string>
#include <QString>

#include "support/program_fixture.h"

class User_Exchanges : public Program_Fixture {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // A log of 53,248 bytes that tells each byte from its neighbours.
    static std::string Sample_Log();
    // Waits until `bytes` bytes have followed `letter` on the line to the ECU.
    static bool Wait_For_Bytes_After(const Test_Ecu& ecu, char letter, long bytes);

    // The three chips into `folder`/save.kvt, .kvf and .kva.
    static void Save_Maps(Test_Ecu& ecu, const QString& folder);
    // Map files that differ from the chips in every byte, written into
    // `folder`/load.kvt, .kvf and .kva, and loaded.
    static void Load_Maps(Test_Ecu& ecu, const QString& folder);
    // The ECU's log into `folder`/log.kvl.
    static void Upload_Log(Test_Ecu& ecu, const QString& folder);
    // The RPM limit on F5's Setup tab set to its highest, then Apply.
    static void Apply(Test_Ecu& ecu, const QString& folder);
};
