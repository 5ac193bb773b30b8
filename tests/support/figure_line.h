#pragma once
// One measured figure as a machine-readable line beside a benchmark's own
// text, for tools/figures.sh to gather into one table:
//   FIGURE|<name>|<value>|<unit>|<target>|<yes, no or ->
// A figure without a target shows "no target" and "-".
#include <charconv>
#include <cstdio>
#include <string>

enum class Figure_Met { Yes, No, No_Target };

inline Figure_Met Met_If(bool met) { return met ? Figure_Met::Yes : Figure_Met::No; }

// The field with every "|" and line break made a blank, so the line keeps its
// six fields whatever a name or a target says.
inline std::string Figure_Field(std::string text)
{
    for (char& c : text)
        if (c == '|' || c == '\n' || c == '\r')
            c = ' ';
    return text;
}

inline std::string Figure_Line(const std::string& name, double value, int decimals, const std::string& unit,
                               const std::string& target, Figure_Met met)
{
    // A point for the decimals whatever the locale says.
    char number[400];
    const auto end = std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, decimals).ptr;
    const char* met_text = met == Figure_Met::Yes ? "yes" : met == Figure_Met::No ? "no" : "-";
    return "FIGURE|" + Figure_Field(name) + "|" + std::string(number, end) + "|" + Figure_Field(unit) + "|" +
           (met == Figure_Met::No_Target ? std::string("no target") : Figure_Field(target)) + "|" + met_text;
}

inline void Print_Figure(const std::string& name, double value, int decimals, const std::string& unit,
                         const std::string& target, Figure_Met met)
{
    std::printf("%s\n", Figure_Line(name, value, decimals, unit, target, met).c_str());
    std::fflush(stdout);
}

inline void Print_Figure(const std::string& name, double value, int decimals, const std::string& unit)
{
    Print_Figure(name, value, decimals, unit, std::string(), Figure_Met::No_Target);
}
