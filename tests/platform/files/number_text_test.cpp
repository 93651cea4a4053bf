/*
 * Checks the conversion from text to a 64-bit integer used for record values, and the printed form
 * of numbers. parseInteger takes the text, an inclusive minimum and maximum, and a context string.
 * It returns the value or throws ValueError, whose message starts with the context, names the
 * range and says whether the text was not a whole number or out of range. The narrow wrappers
 * apply their own type's range. printedNumber's output, once its CR LF is cut off, parses back to
 * the same value.
 */
#include "platform/files/number_text.h"

#include "platform/errors.h"
#include "platform/files/file_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

using platform::parseInteger;
using platform::printedNumber;
using platform::ValueError;

namespace {

// The full int64 range, so that rows can test text at the limits of the result type and just past
// them.
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();

// One accepted text: parseInteger with bounds min and max, both inclusive, must return value.
struct GoodCase {
    std::string text;
    std::int64_t min;
    std::int64_t max;
    std::int64_t value;
};

TEST(NumberTextTest, ReadsWellFormedNumbersInRange)
{
    // Spaces and tabs around the text, one leading + or -, and leading zeros are all accepted.
    // "-0" gives 0 even when the range is only 0 to 0. The thirty-character zero-padded 42 shows
    // that a long text is not out of range for its length alone.
    const GoodCase cases[] = {
        {"0", 0, 255, 0},
        {"255", 0, 255, 255},
        {" 12 ", 0, 255, 12},
        {"\t+7\t", 0, 255, 7},
        {" -5 \t", -10, 10, -5},
        {"00012", 0, 255, 12},
        {"-0", 0, 0, 0},
        {"-32768", -32768, 32767, -32768},
        {"32767", -32768, 32767, 32767},
        {"9223372036854775807", int64Min, int64Max, int64Max},
        {"-9223372036854775808", int64Min, int64Max, int64Min},
        {"000000000000000000000000000042", 0, 100, 42},
    };
    for (const GoodCase& c : cases) {
        // Puts the text into any failure report, so the failing row can be found.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseInteger(c.text, c.min, c.max, "test"), c.value);
    }
}

// Which of the two error phrases a bad text must produce.
enum class Fault { NotANumber, OutOfRange };

struct BadCase {
    std::string text;
    std::int64_t min;
    std::int64_t max;
    Fault fault;
};

TEST(NumberTextTest, RejectsMalformedAndOutOfRangeText)
{
    // A carriage return counts as part of the text here, not as blank space. 18446744073709551615
    // fits no int64 and is out of range, not malformed. A run of 500 nines is out of range, but
    // the same run with a letter after it is not a number, so malformed text is reported as such
    // even when its digits would also overflow.
    const BadCase cases[] = {
        {"", 0, 255, Fault::NotANumber},
        {"   ", 0, 255, Fault::NotANumber},
        {"+", 0, 255, Fault::NotANumber},
        {"-", 0, 255, Fault::NotANumber},
        {"+-1", 0, 255, Fault::NotANumber},
        {"1 2", 0, 255, Fault::NotANumber},
        {"12a", 0, 255, Fault::NotANumber},
        {"abc", 0, 255, Fault::NotANumber},
        {"0x10", 0, 255, Fault::NotANumber},
        {"1.5", 0, 255, Fault::NotANumber},
        {"1e3", 0, 10000, Fault::NotANumber},
        {"\r1", 0, 255, Fault::NotANumber},
        {"\x82\x50\x82\x51", 0, 255, Fault::NotANumber}, // full-width digits
        {"256", 0, 255, Fault::OutOfRange},
        {"-1", 0, 255, Fault::OutOfRange},
        {"32768", -32768, 32767, Fault::OutOfRange},
        {"-32769", -32768, 32767, Fault::OutOfRange},
        {"9223372036854775808", int64Min, int64Max, Fault::OutOfRange},
        {"-9223372036854775809", int64Min, int64Max, Fault::OutOfRange},
        {"18446744073709551615", int64Min, int64Max, Fault::OutOfRange},
        {"18446744073709551616", int64Min, int64Max, Fault::OutOfRange},
        {std::string(500, '9'), int64Min, int64Max, Fault::OutOfRange},
        {"-" + std::string(500, '9'), int64Min, int64Max, Fault::OutOfRange},
        {std::string(500, '9') + "x", int64Min, int64Max, Fault::NotANumber},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The fixture's messageOf gives the message of the ValueError that the call throws.
        const std::string message = filetest::messageOf<ValueError>(
            [&] { parseInteger(c.text, c.min, c.max, "where"); });
        const std::string range = std::to_string(c.min) + " to " + std::to_string(c.max);
        // rfind at position 0 matches only when the message begins with the context, a colon and a
        // space.
        EXPECT_EQ(message.rfind("where: ", 0), 0u) << message;
        EXPECT_NE(message.find(range), std::string::npos) << message;
        // Only the fault's phrase is checked in this loop; MessagesNameTheTextAndContext pins down
        // the full wording.
        const char* fault = c.fault == Fault::NotANumber ? "expected a whole number"
                                                         : "is outside the range";
        EXPECT_NE(message.find(fault), std::string::npos) << message;
    }
}

TEST(NumberTextTest, MessagesNameTheTextAndContext)
{
    // The full form of the message: the context, a colon, the range, then the offending text in
    // quotes.
    EXPECT_EQ(filetest::messageOf<ValueError>(
                  [] { parseInteger("abc", 0, 255, "cgmode.dat, value 3"); }),
              "cgmode.dat, value 3: expected a whole number from 0 to 255, found \"abc\"");
    // With an empty context there is no prefix, the message starts with "The number", and the text
    // is quoted exactly as given, leading space included.
    EXPECT_EQ(filetest::messageOf<ValueError>([] { parseInteger(" 300", 0, 255, ""); }),
              "The number \" 300\" is outside the range 0 to 255");
    // Code page 932 text is shown decoded.
    EXPECT_EQ(filetest::messageOf<ValueError>([] { parseInteger("\x95\x5C", 0, 9, "x"); }),
              "x: expected a whole number from 0 to 9, found \"\xE8\xA1\xA8\"");
}

// Each wrapper accepts its type's extreme values and rejects the value one past them; parseInt32
// is checked at both ends.
TEST(NumberTextTest, NarrowWrappersUseTheirTypesRange)
{
    EXPECT_EQ(platform::parseByte("255", "c"), 255);
    EXPECT_EQ(platform::parseInt16("-32768", "c"), -32768);
    EXPECT_EQ(platform::parseInt32(" 2147483647", "c"), 2147483647);
    EXPECT_EQ(platform::parseInt32("-2147483648", "c"), std::numeric_limits<std::int32_t>::min());
    EXPECT_THROW(platform::parseByte("256", "c"), ValueError);
    EXPECT_THROW(platform::parseInt16("32768", "c"), ValueError);
    EXPECT_THROW(platform::parseInt32("2147483648", "c"), ValueError);
    EXPECT_THROW(platform::parseInt32("-2147483649", "c"), ValueError);
}

TEST(NumberTextTest, PrintsNumbersAsPrintDoes)
{
    // Non-negative values get a space where a minus sign would go. Every value gets a trailing
    // space and then CR LF, so 12 becomes " 12 \r\n" and -5 becomes "-5 \r\n".
    const std::pair<std::int64_t, std::string> cases[] = {
        {12, " 12 \r\n"},
        {-5, "-5 \r\n"},
        {0, " 0 \r\n"},
        {1, " 1 \r\n"},
        {32767, " 32767 \r\n"},
        {int64Min, "-9223372036854775808 \r\n"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(printedNumber(value), text) << value;
}

TEST(NumberTextTest, PrintedNumbersReadBack)
{
    for (std::int64_t value : {std::int64_t(0), std::int64_t(-1), std::int64_t(123456), int64Max}) {
        std::string line = printedNumber(value);
        // Only the two-byte CR LF is removed; the spaces on either side stay, because parseInteger
        // skips them.
        line.resize(line.size() - 2); // the CR LF ends a field before the text is converted
        EXPECT_EQ(parseInteger(line, int64Min, int64Max, "c"), value);
    }
}

} // namespace
