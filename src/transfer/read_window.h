#pragma once
// What the chip read and the log upload share: a start letter on the own
// end, a quiet line, then one "." for each character into a buffer, and the
// buffer written to a text file once the line is given back.
#include <string>

#include "transfer/transfer_window.h"

class Read_Window : public Transfer_Window {
    Q_OBJECT
protected:
    struct Read_Plan {
        std::string Letter;  // starts the ECU's sending
        QString Action;      // "read", "upload": what did not start
        uint8_t* Buffer;     // element n takes character n; element 0 stays untouched
        int32_t Length;      // characters kept; one more comes after them
        QString File_Kind;   // "map file", "log file": what could not be written
        bool Zero_Count_After; // Byte_Count back to 0 once the transfer completed
    };
    Read_Window(const Look& look, const Read_Plan& plan);

    Outcome Run_Transfer() override;
    void Data_Step(uint8_t byte) override;
    void Answer_Missing() override;
    int32_t Length() const override { return plan_.Length; }

private:
    Read_Plan plan_;
};
