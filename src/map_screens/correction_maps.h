#pragma once
// The six one-page correction maps of the fuel chip (pages 56-61) as the
// fuel correction screen shows them: their buttons and titles, and the
// read-out of the cursor cell with the axis of the graph, by page.
#include <array>
#include <optional>
#include <QString>

struct Correction_Map {
    int Page;
    const char* Button;  // the button's caption
    const char* Title;   // written after the page number in the title bar
};

extern const std::array<Correction_Map, 6> Correction_Maps;

// The strip under the graph.
enum class Correction_Strip { Cells, Temperatures, Volts, Unchanged };
Correction_Strip Correction_Strip_For(int page);

// The value of the cursor cell in the map's unit and the three labels of the
// Y axis (bottom, middle, top); the zero line where the page says.
struct Correction_Read_Out {
    QString Value;
    QString Bottom, Middle, Top;
    bool Zero_Line = false;
};
// Nothing for the pages whose read-out stays as it was (54, 55, 62, 63).
// Pages below 54 read as page 58 (milliseconds). Reads the setup values.
std::optional<Correction_Read_Out> Correction_Read_Out_For(int page, int raw);

// The title of pages 56-61: the page number and the map's title.
std::optional<QString> Correction_Title(int page);
