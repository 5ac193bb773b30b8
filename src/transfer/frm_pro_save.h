#pragma once
// Reads the chip the ECU has selected into Chip_Image and writes it to a map
// file: "G", then one "." for each character, 2049 in all.
#include "transfer/read_window.h"

class frm_Pro_Save : public Read_Window {
    Q_OBJECT
public:
    static frm_Pro_Save& Instance();

protected:
    QString Progress_Caption() const override;

private:
    frm_Pro_Save();
};

// The chip named in the progress caption: " - Reading Fuel Chip", or empty
// for a chip code other than 10, 30 or 40.
QString Chip_Caption_Suffix(const QString& verb, int chip_code);
