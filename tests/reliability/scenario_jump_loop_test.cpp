// Found by the fuzz_scenario fuzzer: a scenario whose jumps lead back to a jump before any
// page ends. Each jump finds its label and reads on from inside the jump, so the reading
// nests one level deeper per jump and a loop of jumps runs the stack out: the process dies
// of a stack overflow instead of ending with the player's error report. The player must
// come back from such a scenario (ending the program through the host is a right answer)
// and must not crash or hang.
//
// Each case runs in a process of its own, started afresh (the death-test "threadsafe"
// style), so that a crash fails the case instead of the whole test program; an alarm turns
// a hang into a failure too.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "support/scenario_window.h"

namespace {

struct LoopCase {
    const char* what;
    std::string script;
    bool answer; // the loop starts from the first answer of the opening choice
};

// Plays the script from a new game (answering its choice if asked) and leaves the process
// with 0 once the handlers return.
[[noreturn]] void playAndLeave(const LoopCase& c)
{
    ::alarm(60);
    ScenarioWindow w(c.script);
    w.newGame();
    if (c.answer)
        w.answer(0);
    std::_Exit(0);
}

TEST(ScenarioJumpLoop, ALoopOfJumpsEndsWithoutACrash)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const LoopCase cases[] = {
        {"a label that jumps to itself", ".*Loop\r\n.j *Loop\r\n", false},
        {"two labels that jump to each other, with text between",
         "start\r\n.*A\r\nline\r\n.j *B\r\n.*B\r\n.j *A\r\n", false},
        {"a loop entered from an answer",
         ".s\r\n*Loop\r\nyes\r\nSkip\r\nno\r\n-\r\n.*Loop\r\n.j *Loop\r\n", true},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(playAndLeave(c), ::testing::ExitedWithCode(0), "");
    }
}

} // namespace
