#pragma once
// Writes a map file into the chip the ECU has selected: "O", the ECU's "M",
// then the 2048 bytes, each after the first released by a character from the
// ECU, then "T".
#include "transfer/transfer_window.h"

class frm_Pro_Load : public Transfer_Window {
    Q_OBJECT
public:
    static frm_Pro_Load& Instance();

    // The ECU takes these values as commands: 87 and 88 go out as 86, 89 as 90, 72 as 73.
    static uint8_t Substitute(uint8_t value);

protected:
    Outcome Run_Transfer() override;
    void Data_Step(uint8_t byte) override;
    void Answer_Missing() override;
    void Ask_After_Held() override;
    void Late_Answer_Came() override;
    QString Progress_Caption() const override;
    int32_t Length() const override { return Chip_Image_Size; }

private:
    frm_Pro_Load();
    void Send_Image_Byte(int32_t index);
    // The byte an answer releases, unless it waits for a late answer's twin.
    void Release_Next_Byte();
    // Until the ECU streams its frames again after the write's "C".
    void Wait_For_Frames_After_Write();
    // Reads the chip back after the write and compares it with what was
    // sent; false (the user told) when it differs or cannot be read.
    Outcome Read_Back();
    // "The fuel chip", "The chip": the chip the ECU shows.
    static QString Chip_Name();

    bool reading_back_ = false;
    std::array<uint8_t, Chip_Image_Size + 1> read_back_{};
};
