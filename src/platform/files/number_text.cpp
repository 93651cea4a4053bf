/*
 * Turns the game's number text into checked 64-bit integers and formats numbers the way the game
 * writes them. parseInteger trims blanks, takes off one sign, lets readDigits build the unsigned
 * magnitude and lets signedValue apply the sign, then checks the range. Text that is not a number
 * and a number outside the range get two different messages from numberMessage. Overflow is
 * tracked as a flag rather than by stopping early.
 */
#include "platform/files/number_text.h"

#include "platform/errors.h"
#include "platform/files/cp932.h"
#include "platform/text.h"

#include <limits>

namespace platform {

namespace {

// The message about `text`, with what the number was for in front when it is known.
std::string numberMessage(std::string_view context, std::string_view text, std::int64_t min,
                          std::int64_t max, bool inRangeOnly)
{
    // The text is shown as given, before trimming, and displayQuoted cuts it after 40 characters.
    const std::string found = displayQuoted(text);
    const std::string low = std::to_string(min);
    const std::string high = std::to_string(max);
    if (context.empty()) {
        return inRangeOnly
            ? platform::text(QT_TRANSLATE_NOOP("vnplayer", "The number %1 is outside the range %2 to %3"),
                             {found, low, high})
            : platform::text(QT_TRANSLATE_NOOP("vnplayer", "Expected a whole number from %1 to %2, found %3"),
                             {low, high, found});
    }
    const std::string what(context);
    return inRangeOnly
        ? platform::text(QT_TRANSLATE_NOOP("vnplayer", "%1: the number %2 is outside the range %3 to %4"),
                         {what, found, low, high})
        : platform::text(QT_TRANSLATE_NOOP("vnplayer", "%1: expected a whole number from %2 to %3, found %4"),
                         {what, low, high, found});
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
        // This is value * 10 + digit <= limit rearranged so it cannot overflow. Once tooLarge is
        // set the value stops growing, but the loop still checks every remaining character. So
        // "99999999999999999999x" is reported as not a number rather than as out of range.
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
    // A negative number may reach one past the largest int64. For example, "-9223372036854775808"
    // has magnitude 2^63, which is accepted here and becomes INT64_MIN below.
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
    // Only one sign is taken. "+-5" leaves "-5", which readDigits rejects, and a lone "-" leaves
    // no digits, which is also rejected.
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
        digits.remove_prefix(1);
    Magnitude magnitude;
    if (!readDigits(digits, magnitude))
        throw ValueError(numberMessage(context, text, min, max, false));
    std::int64_t value = 0;
    // A value too big for 64 bits and one outside [min, max] both get the out-of-range message.
    if (!signedValue(magnitude, negative, value) || value < min || value > max)
        throw ValueError(numberMessage(context, text, min, max, true));
    return value;
}

std::string printedNumber(std::int64_t value)
{
    const std::string digits = std::to_string(value);
    return (value < 0 ? digits : " " + digits) + " \r\n";
}

} // namespace platform
