#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Blanks in the game's text files: spaces and tabs.
inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

inline std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The one rule for text converted to a number: optional blanks (spaces and tabs) around,
// an optional sign (+ or -), then one or more decimal digits. Anything else, or a value
// outside [min, max], throws ValueError naming the text, the range and the context (for
// example the file and the position of the value). Digit strings of any length are read
// without overflow.
std::int64_t parseInteger(std::string_view text, std::int64_t min, std::int64_t max,
                          std::string_view context);

inline std::uint8_t parseByte(std::string_view text, std::string_view context)
{
    return static_cast<std::uint8_t>(parseInteger(text, 0, 255, context));
}

inline std::int16_t parseInt16(std::string_view text, std::string_view context)
{
    return static_cast<std::int16_t>(parseInteger(text, INT16_MIN, INT16_MAX, context));
}

inline std::int32_t parseInt32(std::string_view text, std::string_view context)
{
    return static_cast<std::int32_t>(parseInteger(text, INT32_MIN, INT32_MAX, context));
}

// A number as the old BASIC PRINT # writes it on a line of its own: a blank for a
// non-negative number or "-" for a negative one, the digits, one blank, then CR LF.
// 12 gives " 12 \r\n", -5 gives "-5 \r\n".
std::string printedNumber(std::int64_t value);

} // namespace platform
