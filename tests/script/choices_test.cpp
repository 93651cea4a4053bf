#include <gtest/gtest.h>

#include "support/scenario_window.h"

namespace {

// A page, a choice (answer 0 skips, answer 1 jumps to *b), then two endings.
const std::string choiceScript = "question\r\n"
                                 ".s\r\n"
                                 "Skip\r\n"
                                 "yes\r\n"
                                 "*b\r\n"
                                 "no\r\n"
                                 "ignored\r\n"
                                 "after skip\r\n"
                                 ".\r\n"
                                 ".*b\r\n"
                                 "after jump\r\n"
                                 ".\r\n";

TEST(Choices, ShowingAChoice)
{
    ScenarioWindow w(choiceScript);
    w.newGame();
    const WidgetSet& ui = w->ui;
    EXPECT_EQ(w.host.beeps, 1);
    EXPECT_TRUE(ui.Label1->isHidden());
    EXPECT_TRUE(ui.imgAhead->isHidden());
    EXPECT_FALSE(ui.imgAhead->isEnabled());
    for (long i = 0; i <= 1; ++i) {
        EXPECT_FALSE(ui.imgSel[i]->isHidden());
        EXPECT_TRUE(ui.imgSel[i]->isEnabled());
        EXPECT_FALSE(ui.lblSel[i]->isHidden());
    }
    EXPECT_EQ(ui.lblSel[0]->caption(), QStringLiteral("yes"));
    EXPECT_EQ(ui.lblSel[1]->caption(), QStringLiteral("no"));
    EXPECT_EQ(w->state.choiceLines[0], "Skip");
    EXPECT_EQ(w->state.choiceLines[1], "*b");
}

TEST(Choices, AnswersSkipOrJump)
{
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        ScenarioWindow w(choiceScript);
        w.newGame();
        w.answer(answer);
        EXPECT_EQ(w.message(), answer == 0 ? "after skip\r\n" : "after jump\r\n");
        EXPECT_EQ(w->ui.lblSel[0]->caption(), QString());
        EXPECT_EQ(w->ui.lblSel[1]->caption(), QString());
        EXPECT_FALSE(w->ui.lblSel[0]->isHidden());
        EXPECT_FALSE(w->ui.imgAhead->isHidden());
        EXPECT_TRUE(w->ui.imgAhead->isEnabled());
        EXPECT_TRUE(w->ui.imgSel[0]->isHidden());
        EXPECT_FALSE(w->ui.Label1->isHidden());
    }
}

TEST(Choices, AnswersAreIgnoredWhileAGameIsPositioned)
{
    ScenarioWindow w(choiceScript);
    w.newGame();
    w->state.loadingGame = true;
    w.answer(1);
    EXPECT_EQ(w->ui.lblSel[1]->caption(), QStringLiteral("no"));
    EXPECT_TRUE(w->ui.imgAhead->isHidden());
}

struct JumpCase {
    const char* name;
    const char* target;
    const char* expected; // message after the jump; empty: nothing more is read
};

const char* const jumpScript = ".j *x\r\n"     // replaced per case below
                               ".*dup\r\n"
                               "first dup\r\n"
                               ".\r\n"
                               ".*Case\r\n"
                               "case\r\n"
                               ".\r\n"
                               ".*dup\r\n"
                               "second dup\r\n"
                               ".\r\n";

const JumpCase jumpCases[] = {
    {"the first label from the top wins", "*dup", "first dup\r\n"},
    {"labels are compared byte for byte", "*Case", "case\r\n"},
    {"a different case does not match", "*case", ""},
    {"a trailing space does not match", "*Case ", ""},
    {"a missing label reads nothing more", "*none", ""},
};

TEST(Choices, JumpsFindTheirLabel)
{
    for (const JumpCase& c : jumpCases) {
        SCOPED_TRACE(c.name);
        std::string script = std::string("start\r\n.\r\n.j ") + c.target + "\r\n" +
                             std::string(jumpScript).substr(std::string(".j *x\r\n").size());
        ScenarioWindow w(script);
        w.newGame();
        w.click();
        const std::string expected = *c.expected ? c.expected : "start\r\n";
        EXPECT_EQ(w.message(), expected);
        // After a missing label the file is at its end: clicks read nothing.
        w.click();
        if (!*c.expected) {
            EXPECT_EQ(w.message(), "start\r\n");
        }
    }
}

TEST(Choices, JumpGoesBackAboveTheChoice)
{
    ScenarioWindow w(".*top\r\nagain\r\n.\r\n.s\r\n*top\r\nup\r\nSkip\r\non\r\n-\r\n");
    w.newGame();
    w.click();
    ASSERT_EQ(w.host.beeps, 1);
    w.answer(0);
    EXPECT_EQ(w.message(), "again\r\n");
}

TEST(Choices, ALabelStartingWithSIsAChoiceWhenReadInOrder)
{
    ScenarioWindow w("a\r\n.\r\n.start\r\nSkip\r\nyes\r\nSkip\r\nno\r\n-\r\n");
    w.newGame();
    w.click();
    EXPECT_EQ(w.host.beeps, 1);
    EXPECT_EQ(w->ui.lblSel[0]->caption(), QStringLiteral("yes"));
}

TEST(Choices, UncoveredEmptyAnswersFollowTheSameTargetAgain)
{
    // After the answer the reader stops before any text: the label stays hidden and the
    // empty answer rows can be clicked again.
    ScenarioWindow w("q\r\n.s\r\n*t\r\nyes\r\nSkip\r\nno\r\n-\r\n.*t\r\n.\r\nend\r\n.\r\n");
    w.newGame();
    w.answer(0);
    EXPECT_TRUE(w->ui.Label1->isHidden());
    w.answer(0);
    EXPECT_TRUE(w->ui.Label1->isHidden());
    w.click();
    EXPECT_EQ(w.message(), "end\r\n");
}

// Jumps that lead back to their label before any page ends would read for ever (and, read
// as nested jumps, run the stack out): the player reports them as an error of the script.
TEST(Choices, AJumpLoopWithoutAPageEndIsAnErrorOfTheScript)
{
    const struct {
        const char* what;
        const char* script;
        bool answer; // the loop starts from the first answer of the opening choice
    } loops[] = {
        {"a label that jumps to itself", ".*Loop\r\n.j *Loop\r\n", false},
        {"two labels that jump to each other, with text between",
         "a\r\n.*A\r\nline\r\n.j *B\r\n.*B\r\nother\r\n.j *A\r\n", false},
        {"a loop entered from an answer",
         ".s\r\n*Loop\r\nyes\r\nSkip\r\nno\r\n-\r\n.*Loop\r\n.j *Loop\r\n", true},
    };
    for (const auto& loop : loops) {
        SCOPED_TRACE(loop.what);
        ScenarioWindow w(loop.script);
        w.newGame();
        if (loop.answer)
            w.answer(0);
        ASSERT_EQ(w.host.boxes.size(), 1u);
        EXPECT_EQ(w.host.boxes[0].caption, QStringLiteral("ファイルエラー"));
        EXPECT_TRUE(w.host.boxes[0].text.contains("loops"));
        EXPECT_TRUE(w.host.programEnded());
    }
    // The same label twice in one run is fine when the run changed what it depends on: here
    // the second pass finds the movie no longer repeating and stops.
    ScenarioWindow w("x\r\n.\r\n.*Again\r\n.k\r\n.j *Again\r\n");
    w.newGame();
    w->ui.Timer3->setEnabled(true);
    w.click();
    EXPECT_FALSE(w.host.programEnded());
    EXPECT_FALSE(w->ui.Timer3->enabled());
    // Jumps that come back after a page end are no loop.
    ScenarioWindow pages(".*Top\r\npage\r\n.\r\n.j *Top\r\n");
    pages.newGame();
    for (int i = 0; i < 5; ++i)
        pages.click();
    EXPECT_FALSE(pages.host.programEnded());
    EXPECT_EQ(pages.message(), "page\r\n");
}

TEST(Choices, EndOfFileInsideTheChoiceBlockIsTheFileErrorStop)
{
    ScenarioWindow w("q\r\n.s\r\nSkip\r\nyes\r\n");
    w.newGame();
    ASSERT_EQ(w.host.boxes.size(), 1u);
    EXPECT_EQ(w.host.boxes[0].caption, QStringLiteral("ファイルエラー"));
    EXPECT_TRUE(w.host.programEnded());
    EXPECT_FALSE(w->scenario.isOpen());
}

} // namespace
