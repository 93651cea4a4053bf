#include "platform/files/cp932.h"

#include <gtest/gtest.h>

#include <string>

using platform::decodeCp932;
using platform::decodeFileName;
using platform::displayPath;
using platform::displayQuoted;
using platform::encodeCp932;

namespace {

struct DecodeCase {
    std::string bytes;
    std::u16string text;
};

TEST(Cp932Test, DecodesBytesToText)
{
    const DecodeCase cases[] = {
        {"", u""},
        {"Ab 1~", u"Ab 1~"},
        {"\\", u"\\"},                              // 0x5C stays a backslash
        {"\xB1\xDF", u"\uFF71\uFF9F"},              // half-width katakana
        {"\x82\xA0\x82\xA2", u"\u3042\u3044"},      // hiragana
        {"\x81\x60", u"\uFF5E"},                    // Windows: full-width tilde
        {"\x81\x5F", u"\uFF3C"},                    // Windows: full-width backslash
        {"\x87\x40", u"\u2460"},                    // NEC: circled one
        {"\xFA\x40", u"\u2170"},                    // IBM: small roman one
        {"\x95\x5C\x83\x5C", u"\u8868\u30BD"},      // trail byte 0x5C
        {"a\x82\xA0z", u"a\u3042z"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"\x1A\x1C\x7F", u"\u001A\u001C\u007F"},    // control bytes are themselves
        {"\x80", u"\uFFFD"},
        {"\xA0", u"\uFFFD"},
        {"\xFD\xFE\xFF", u"\uFFFD\uFFFD\uFFFD"},
        {"\xEB\x40", u"\uFFFD"},                    // well formed but unassigned
        {"a\x81", u"a\uFFFD"},                      // lead byte cut off at the end
        {"\x82", u"\uFFFD"},
        {"\x81\x20", u"\uFFFD "},                   // lead byte before a non-trail byte
        {"\x81\x7F", u"\uFFFD\u007F"},
        {"\x81\x0A\x82\xA0", u"\uFFFD\n\u3042"},
        {"\x82\xA0\x80\x82\xA2", u"\u3042\uFFFD\u3044"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(decodeCp932(c.bytes).toStdU16String(), c.text);
    }
}

TEST(Cp932Test, NeverShowsIcuSubstituteForBadBytes)
{
    std::string everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.push_back(char(b));
    const QString text = decodeCp932(everyByte + everyByte);
    EXPECT_EQ(text.count(QChar(0x1A)), 2); // only the two real 0x1A bytes
    EXPECT_FALSE(text.isEmpty());
}

struct EncodeCase {
    std::u16string text;
    std::string bytes;
};

TEST(Cp932Test, EncodesTextToBytes)
{
    const EncodeCase cases[] = {
        {u"", ""},
        {u"data\\007.jpg", "data\\007.jpg"},
        {u"\u8868\u30BD", "\x95\x5C\x83\x5C"},
        {u"\uFF5E\uFF3C\u2460\u2170", "\x81\x60\x81\x5F\x87\x40\xFA\x40"},
        {u"\uFF71", "\xB1"},
        {u"\u001A\u001C\u007F", "\x1A\x1C\x7F"},
        {u"a\u20ACb", "a?b"},                       // no euro sign in code page 932
        {u"\U0001F600", "?"},
        {u"\u984C\u5B57.jpg", "\x91\xE8\x8E\x9A.jpg"},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(encodeCp932(QString::fromStdU16String(c.text)), c.bytes);
    }
}

TEST(Cp932Test, EveryAssignedDoubleByteCharacterRoundTrips)
{
    int assigned = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead < 0xE0)
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F)
                continue;
            const std::string bytes{char(lead), char(trail)};
            const QString text = decodeCp932(bytes);
            ASSERT_EQ(text.size(), 1) << lead << " " << trail;
            if (text[0] == QChar(0xFFFD))
                continue;
            ++assigned;
            // NEC and IBM duplicates encode to one preferred form; that form must decode
            // to the same character.
            EXPECT_EQ(decodeCp932(encodeCp932(text)), text) << lead << " " << trail;
        }
    }
    EXPECT_GT(assigned, 7000);
}

TEST(Cp932Test, FileNamesAreUtf8WhenValidElseCp932)
{
    const DecodeCase cases[] = {
        {"plain.txt", u"plain.txt"},
        {"\xE8\xA1\xA8.jpg", u"\u8868.jpg"},        // UTF-8
        {"\x95\x5C.jpg", u"\u8868.jpg"},            // code page 932
        {"\x82\xA0", u"\u3042"},                    // not UTF-8: a lone continuation
        {"a\xE8", u"a\uFFFD"},                     // cut-off UTF-8 is not UTF-8 either
        {"\xEF\xBB\xBF" "a", u"\uFEFF" "a"},        // a byte order mark stays in the name
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(decodeFileName(c.bytes).toStdU16String(), c.text);
    }
}

TEST(Cp932Test, DisplaysPathsAndValuesForMessages)
{
    EXPECT_EQ(displayPath("/game/\x95\x5C/\xE8\xA1\xA8.jpg"),
              "/game/\xE8\xA1\xA8/\xE8\xA1\xA8.jpg");
    EXPECT_EQ(displayPath("rel/a"), "rel/a");
    EXPECT_EQ(displayQuoted("\x95\x5C"), "\"\xE8\xA1\xA8\"");
    EXPECT_EQ(displayQuoted(std::string(50, 'x')), "\"" + std::string(40, 'x') + "...\"");
}

} // namespace
