/*
 * Tests how scenario text becomes pages. Lines collect into the message until a line holding only
 * a full stop, command lines starting with a full stop run and may read on, and each click
 * continues from where reading stopped. Table cases give the message after newGame and after each
 * click. Other tests cover label visibility, the read-on button, a missing scenario, code page 932
 * decoding, long runs of commands and arbitrary bytes.
 */
#include <gtest/gtest.h>

#include "support/scenario_window.h"

namespace {

// name feeds SCOPED_TRACE so a failure names its case.
struct PageCase {
    const char* name;
    std::string script;
    // The message after the new game, then after each further click.
    std::vector<std::string> pages;
};

// A line ends at CR, LF or CR LF pairs and is shown with CR LF, so "a\rb\nc" shows as "a", "b\nc".
// In the read-on cases, .q discards the page so far, which is why only "b" or "z" appears.
const PageCase pageCases[] = {
    {"page end stops, next click shows only the next page",
     "one\r\n.\r\ntwo\r\nthree\r\n.\r\n", {"one\r\n", "two\r\nthree\r\n"}},
    {"an empty line adds an empty line", "a\r\n\r\nb\r\n.\r\n", {"a\r\n\r\nb\r\n"}},
    {"a blank before the full stop makes a text line", "x\r\n.\r\n .q\r\n.\r\n",
     {"x\r\n", " .q\r\n"}},
    {"a lone CR ends a line, a lone LF stays in it", "a\rb\nc\r\n.\r\n", {"a\r\nb\nc\r\n"}},
    {"a last line without terminator is read", "a\r\n.\r\nlast", {"a\r\n", "last\r\n"}},
    {"a click after the end changes nothing", "a\r\n.\r\nb\r\n", {"a\r\n", "b\r\n", "b\r\n"}},
    {"commands that read on start a new message", "a\r\n.q\r\nb\r\n.\r\n", {"b\r\n"}},
    {"two commands in a row need no click; the label keeps the old text",
     "p\r\n.\r\na\r\n.q\r\n.q\r\n.\r\nz\r\n.\r\n", {"p\r\n", "a\r\n", "z\r\n"}},
};

TEST(Reader, PagesOfTheScenario)
{
    for (const PageCase& c : pageCases) {
        SCOPED_TRACE(c.name);
        ScenarioWindow w(c.script);
        w.newGame();
        ASSERT_FALSE(w.host.programEnded());
        EXPECT_EQ(w.message(), c.pages[0]);
        // pages[0] is checked after newGame, and each later entry after one more click.
        for (std::size_t i = 1; i < c.pages.size(); ++i) {
            w.click();
            EXPECT_EQ(w.message(), c.pages[i]) << "after click " << i;
        }
    }
}

TEST(Reader, ReadOnShowsTheLabelAndKeepsItWhenOnlyCommandsFollow)
{
    ScenarioWindow w("a\r\n.\r\n.q\r\n.\r\n");
    w.newGame();
    w->ui.Label1->hide();
    w->ui.txtTell->show();
    w.click();
    // Only a command was read: the buffer is cleared, the label keeps its text and state.
    EXPECT_EQ(w.message(), "a\r\n");
    // The command discarded the page's text, so the buffer is empty while the label still shows
    // "a".
    EXPECT_EQ(w.buffer(), "");
    EXPECT_TRUE(w->ui.Label1->isHidden());

    // A page of text instead: the label comes back and txtTell is hidden.
    ScenarioWindow v("a\r\n.\r\nb\r\n.\r\n");
    v.newGame();
    v->ui.Label1->hide();
    v->ui.txtTell->show();
    v.click();
    EXPECT_FALSE(v->ui.Label1->isHidden());
    EXPECT_TRUE(v->ui.txtTell->isHidden());
}

TEST(Reader, NewGameShowsTheReadOnButtonAndKeepsTheOldPageInFront)
{
    ScenarioWindow w("first\r\n.\r\nsecond\r\n.\r\n");
    // Shown first so the test can see newGame hide and disable it.
    w->ui.imgSel[0]->show();
    w.newGame();
    EXPECT_TRUE(w->ui.imgAhead->isEnabled());
    EXPECT_FALSE(w->ui.imgAhead->isHidden());
    EXPECT_TRUE(w->ui.imgSel[0]->isHidden());
    EXPECT_FALSE(w->ui.imgSel[0]->isEnabled());
    // scriptFile is 1 while a scenario is open; it is 0 after a failure or a close.
    EXPECT_EQ(w->state.scriptFile, 1);

    w.click();
    EXPECT_EQ(w.message(), "second\r\n");
    // A new game from the menu does not clear the buffer first.
    w.newGame();
    EXPECT_EQ(w.message(), "second\r\nfirst\r\n");
}

TEST(Reader, MissingScenarioIsTheFileErrorStop)
{
    TestWindow w;
    // No datafile was written, so opening the scenario fails.
    w->runHandler("NewGame_Click", [&] { w->NewGame_Click(); });
    ASSERT_EQ(w.host.boxes.size(), 1u);
    EXPECT_EQ(w.host.boxes[0].caption, QStringLiteral("ファイルエラー"));
    EXPECT_TRUE(w.host.boxes[0].text.contains("datafile"));
    EXPECT_TRUE(w.host.programEnded());
    EXPECT_EQ(w->state.scriptFile, 0);
}

TEST(Reader, ScenarioTextIsDecodedFromCodePage932)
{
    // "～①" in code page 932, then a lead byte of an unassigned row with its trail byte.
    ScenarioWindow w("\x81\x60\x87\x40\r\n\x85\x40\r\n.\r\n");
    w.newGame();
    // Decoded lines are joined with CR LF; the unassigned pair becomes a single U+FFFD.
    EXPECT_EQ(w->ui.Label1->caption(), QStringLiteral("～①\r\n\uFFFD\r\n"));
}

TEST(Reader, LongRunsOfCommandsReadOnWithAFlatStack)
{
    std::string script = "start\r\n.\r\n";
    // One click has to run through all 100000 commands and land on "end".
    for (int i = 0; i < 100000; ++i)
        script += ".q\r\n";
    script += "end\r\n.\r\n";
    ScenarioWindow w(script);
    w.newGame();
    w.click();
    EXPECT_EQ(w.message(), "end\r\n");
    EXPECT_FALSE(w.host.programEnded());
}

TEST(Reader, BadBytesNeverCrash)
{
    std::string garbage;
    // A fixed, repeatable byte pattern, so any failure reproduces.
    for (int i = 0; i < 4096; ++i)
        garbage += static_cast<char>((i * 7919 + 13) & 0xFF);
    // Embedded NULs (the length 12 keeps them), a one-megabyte line, stray and truncated lead
    // bytes, and the pattern above.
    const std::string cases[] = {
        std::string("a\0b\r\n.\0\r\n.\r\n", 12),
        std::string(1 << 20, 'x') + "\r\n.\r\n",
        "\xFF\xFE\x81\r\n\x81",
        garbage,
    };
    for (const std::string& script : cases) {
        ScenarioWindow w(script);
        w.newGame();
        // At most 50 rounds, alternating answers 0 and 1, stopping once the program ends; the test
        // only requires that nothing crashes.
        for (int i = 0; i < 50 && !w.host.programEnded(); ++i) {
            w.click();
            w.answer(i % 2);
        }
    }
}

} // namespace
