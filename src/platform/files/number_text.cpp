#include "platform/files/number_text.h"

#include "platform/errors.h"
#include "platform/files/cp932.h"

#include <limits>

namespace platform {

namespace {

std::string withContext(std::string_view context, const std::string& message)
{
    if (context.empty())
        return message;
    return std::string(context) + ": " + message;
}

std::string rangeText(std::int64_t min, std::int64_t max)
{
    return std::to_string(min) + " to " + std::to_string(max);
}

struct Magnitude {
    std::uint64_t value = 0;
    bool tooLarge = false; // more than fits in 64 bits; the digits were still checked
};

// Reads the digits of `digits`; returns false if it is empty or holds a non-digit.
bool readDigits(std::string_view digits, Magnitude& magnitude)
{
    if (digits.empty())
        return false;
    constexpr std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (magnitude.value > (limit - digit) / 10)
            magnitude.tooLarge = true;
        else
            magnitude.value = magnitude.value * 10 + digit;
    }
    return true;
}

// Applies the sign; false if the result does not fit in 64 bits.
bool signedValue(const Magnitude& magnitude, bool negative, std::int64_t& value)
{
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (magnitude.tooLarge || magnitude.value > largest + (negative ? 1 : 0))
        return false;
    if (!negative)
        value = static_cast<std::int64_t>(magnitude.value);
    else if (magnitude.value == largest + 1)
        value = std::numeric_limits<std::int64_t>::min();
    else
        value = -static_cast<std::int64_t>(magnitude.value);
    return true;
}

} // namespace

std::int64_t parseInteger(std::string_view text, std::int64_t min, std::int64_t max,
                          std::string_view context)
{
    std::string_view digits = trimBlanks(text);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
        digits.remove_prefix(1);
    Magnitude magnitude;
    if (!readDigits(digits, magnitude)) {
        throw ValueError(withContext(context, "expected a whole number from "
                                                  + rangeText(min, max) + ", found "
                                                  + displayQuoted(text)));
    }
    std::int64_t value = 0;
    if (!signedValue(magnitude, negative, value) || value < min || value > max) {
        throw ValueError(withContext(context, "the number " + displayQuoted(text)
                                                  + " is outside the range "
                                                  + rangeText(min, max)));
    }
    return value;
}

std::string printedNumber(std::int64_t value)
{
    const std::string digits = std::to_string(value);
    return (value < 0 ? digits : " " + digits) + " \r\n";
}

} // namespace platform
