#pragma once
// A second, plain reading of a byte-lines text for the fuzz targets to hold
// the program's parser against: the first `count` words split at blanks,
// tabs, commas and line ends, each all digits with a value of at most 255;
// with `ends_there`, nothing but blanks, tabs and line ends after them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include <QString>

inline std::optional<std::vector<uint8_t>> Plain_Byte_Lines(std::string_view text, size_t count, bool ends_there)
{
    std::vector<uint8_t> out;
    size_t at = 0;
    const auto separator = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; };
    while (out.size() < count) {
        while (at < text.size() && separator(text[at]))
            ++at;
        if (at == text.size())
            return std::nullopt;
        const size_t start = at;
        while (at < text.size() && !separator(text[at]))
            ++at;
        const std::string_view word = text.substr(start, at - start);
        size_t digits = 0;
        while (digits < word.size() && word[digits] == '0')
            ++digits; // leading zeros
        const std::string_view significant = word.substr(digits);
        if (significant.size() > 3 || significant.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        int value = 0;
        for (char c : significant)
            value = value * 10 + (c - '0');
        if (value > 255)
            return std::nullopt;
        out.push_back(static_cast<uint8_t>(value));
    }
    if (ends_there && text.find_first_not_of(" \t\r\n", at) != std::string_view::npos)
        return std::nullopt;
    return out;
}

[[noreturn]] inline void Fuzz_Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Holds a parser's outcome against the plain reading: it refuses, with a
// reason, exactly the texts the plain reading refuses, and reads the same
// bytes from the others. `read`: the bytes it read, null when it refused.
inline void Hold_To_Plain_Reading(std::string_view text, size_t count, const uint8_t* read, const QString& why,
                                  bool ends_there = false)
{
    const auto plain = Plain_Byte_Lines(text, count, ends_there);
    if (plain.has_value() != (read != nullptr))
        Fuzz_Fail(read ? "byte lines: a damaged text was accepted" : "byte lines: a sound text was refused");
    if (!read && why.isEmpty())
        Fuzz_Fail("byte lines: refused without a reason");
    if (read && !std::equal(plain->begin(), plain->end(), read))
        Fuzz_Fail("byte lines: the bytes read differ from the text");
}
