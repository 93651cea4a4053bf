/*
 * Checks the stage's picture transitions from the game's side: what entering one records and
 * blocks, how many frames each kind runs, the timer resting between transitions, and sampled
 * pixels of the squeeze, shrink and turning-card frames. TransitionWindow writes a game folder and
 * script, starts a new game, and draws frames by calling Timer1_Timer through the window's handler
 * guard. Its at() decodes a stage pixel into the source column, row and picture it came from.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "stage/stage_fixture.h"

namespace {

constexpr int outgoing = 5;
constexpr int incoming = 6;
// What a black stage pixel decodes to; the turning-card frames leave black around and past their
// strips.
const SourcePixel blackPixel{0, 0, 0};

// A window in a game whose picture 1 is on the stage and whose script starts a transition
// from picture 5 to picture 6.
struct TransitionWindow : ScenarioWindow {
    // The script shows picture 1, runs the given command and stops on "during"; a click after the
    // transition reaches "after". The gallery record starts with ten entries and none seen, so a
    // test can see which pictures become seen.
    explicit TransitionWindow(const char* command)
        : ScenarioWindow(std::string(".c 1\r\n") + command + "\r\nduring\r\n.\r\nafter\r\n.\r\n")
    {
        for (int n : {1, 5, 6})
            writeStoryPicture(folder.path(), n);
        writeGameFile(folder.path(), "cgmode.dat", cgRecords(10, {}));
        window->state.cgCount = 10;
        newGame();
    }

    // One Timer1_Timer call per frame, through the same guard as a real timer event.
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            window->runHandler("Timer1_Timer", [this] { window->Timer1_Timer(); });
    }
    SourcePixel at(int x, int y) { return decodePixel(window->ui.Picture1->canvas().pixel(x, y)); }
};

TEST(Transitions, EntryRecordsBothPicturesAndBlocksTheReadOnButton)
{
    TransitionWindow w(".a 5");
    ASSERT_FALSE(w.host.programEnded());
    EXPECT_EQ(w.message(), "during\r\n");
    // Entering the transition marks pictures 1, 5 and 6 as seen among the ten records.
    EXPECT_EQ(readGameFile(w.folder.path(), "cgmode.dat"), cgRecords(10, {1, 5, 6}));
    EXPECT_EQ(w->state.transitionKind, 1);
    EXPECT_EQ(w->state.transitionStep, 0);
    EXPECT_FALSE(w->ui.imgAhead->isEnabled());
    // Master[0] holds the incoming picture and Master[1] the outgoing one; each frame is drawn
    // from these two.
    EXPECT_EQ(decodePixel(w->ui.Master[0]->canvas().pixel(10, 10)),
              (SourcePixel{10, 10, incoming}));
    EXPECT_EQ(decodePixel(w->ui.Master[1]->canvas().pixel(10, 10)),
              (SourcePixel{10, 10, outgoing}));

    // A click on the disabled read-on button does nothing.
    w->show();
    QTest::mouseClick(w->ui.imgAhead, Qt::LeftButton);
    EXPECT_EQ(w.message(), "during\r\n");
}

TEST(Transitions, EachKindEndsAfterItsFramesWithTheIncomingPicture)
{
    // After frames − 1 ticks the transition is still running, and the next tick ends it; for
    // example, .a ends on its 21st tick.
    const std::pair<const char*, int> kinds[] = {{".a 5", 21}, {".b 5", 34}, {".d 5", 48}};
    for (const auto& [command, frames] : kinds) {
        SCOPED_TRACE(command);
        TransitionWindow w(command);
        w.ticks(frames - 1);
        EXPECT_NE(w->state.transitionKind, 0);
        EXPECT_FALSE(w->ui.imgAhead->isEnabled());
        w.ticks(1);
        EXPECT_EQ(w->state.transitionKind, 0);
        EXPECT_TRUE(w->ui.imgAhead->isEnabled());
        EXPECT_FALSE(w->ui.imgAhead->isHidden());
        // The last frame leaves the stage identical to the incoming picture in Master[0].
        EXPECT_EQ(w->ui.Picture1->canvas(), w->ui.Master[0]->canvas());
        EXPECT_TRUE(w->ui.Timer1->enabled());
        // Further ticks draw nothing, and the first of them lets the timer rest; the
        // read-on button goes on with the script.
        w.ticks(5);
        EXPECT_FALSE(w->ui.Timer1->enabled());
        EXPECT_EQ(w->ui.Picture1->canvas(), w->ui.Master[0]->canvas());
        w.click();
        EXPECT_EQ(w.message(), "after\r\n");
    }
}

// The timer only runs while there is a transition to draw, and a new one wakes it.
TEST(Transitions, TheTimerRestsBetweenTransitions)
{
    ScenarioWindow w(".c 1\r\nfirst\r\n.\r\n.a 5\r\nsecond\r\n.\r\n");
    for (int n : {1, 5, 6})
        writeStoryPicture(w.folder.path(), n);
    writeGameFile(w.folder.path(), "cgmode.dat", cgRecords(10, {}));
    w->state.cgCount = 10;
    // A fresh window starts with the timer on. One tick with nothing to draw turns it off, and the
    // new game leaves it off until the script reaches .a.
    EXPECT_TRUE(w->ui.Timer1->enabled());
    w->runHandler("Timer1_Timer", [&] { w->Timer1_Timer(); });
    EXPECT_FALSE(w->ui.Timer1->enabled());
    w.newGame();
    EXPECT_FALSE(w->ui.Timer1->enabled());
    w.click();
    EXPECT_EQ(w.message(), "second\r\n");
    EXPECT_TRUE(w->ui.Timer1->enabled());
}

TEST(Transitions, SqueezeFromTheRight)
{
    TransitionWindow w(".a 5");
    w.ticks(1); // s = 0: the outgoing picture fills the stage
    EXPECT_EQ(w.at(0, 0), (SourcePixel{0, 0, outgoing}));
    EXPECT_EQ(w.at(639, 479), (SourcePixel{639, 479, outgoing}));
    w.ticks(10); // s = 10: each picture squeezed into one half
    EXPECT_EQ(w.at(0, 7), (SourcePixel{0, 7, outgoing}));
    // At halves, stage column 319 samples outgoing column 638. The incoming half starts at column
    // 320 with its own column 0.
    EXPECT_EQ(w.at(319, 7), (SourcePixel{638, 7, outgoing}));
    EXPECT_EQ(w.at(320, 7), (SourcePixel{0, 7, incoming}));
    EXPECT_EQ(w.at(639, 479), (SourcePixel{638, 479, incoming}));
    w.ticks(9); // s = 19: 32 columns of the outgoing picture are left
    EXPECT_EQ(w.at(31, 0), (SourcePixel{620, 0, outgoing}));
    EXPECT_EQ(w.at(32, 0), (SourcePixel{0, 0, incoming}));
}

TEST(Transitions, ShrinkTowardTheLowerRight)
{
    TransitionWindow w(".b 5");
    w.ticks(1); // s = 0: the outgoing picture at (0, 0, 640, 480)
    EXPECT_EQ(w.at(0, 0), (SourcePixel{0, 0, outgoing}));
    EXPECT_EQ(w.at(639, 479), (SourcePixel{639, 479, outgoing}));
    w.ticks(1); // s = 1: at (3, 3, 620, 465) over the incoming picture
    EXPECT_EQ(w.at(2, 2), (SourcePixel{2, 2, incoming}));
    EXPECT_EQ(w.at(3, 3), (SourcePixel{0, 0, outgoing}));
    // The box at (3, 3, 620, 465) ends at column 3 + 620 − 1 = 622 and row 3 + 465 − 1 = 467,
    // where outgoing pixel (638, 478) lands. One pixel further shows the incoming picture.
    EXPECT_EQ(w.at(622, 467), (SourcePixel{638, 478, outgoing}));
    EXPECT_EQ(w.at(623, 468), (SourcePixel{623, 468, incoming}));
    w.ticks(31); // s = 32: at (96, 96, 25, 19)
    EXPECT_EQ(w.at(95, 95), (SourcePixel{95, 95, incoming}));
    EXPECT_EQ(w.at(96, 96), (SourcePixel{0, 0, outgoing}));
    EXPECT_EQ(w.at(120, 114), (SourcePixel{614, 454, outgoing}));
    EXPECT_EQ(w.at(121, 115), (SourcePixel{121, 115, incoming}));
}

TEST(Transitions, TurningCardFrames)
{
    TransitionWindow w(".d 5");
    w.ticks(1); // s = 1: strip 0 at (13, 0, 23, 480), strip 26 at (611, 6, 23, 468)
    EXPECT_EQ(w.at(12, 0), blackPixel);
    EXPECT_EQ(w.at(13, 0), (SourcePixel{0, 0, outgoing}));
    EXPECT_EQ(w.at(35, 479), (SourcePixel{22, 479, outgoing}));
    EXPECT_EQ(w.at(611, 5), blackPixel);
    EXPECT_EQ(w.at(611, 6), (SourcePixel{624, 0, outgoing}));
    EXPECT_EQ(w.at(611, 473), (SourcePixel{624, 478, outgoing}));
    EXPECT_EQ(w.at(611, 474), blackPixel);
    // The last strip's source columns past the picture's edge show black.
    EXPECT_EQ(w.at(625, 100), (SourcePixel{638, 96, outgoing}));
    EXPECT_EQ(w.at(627, 100), blackPixel);
    EXPECT_EQ(w.at(633, 100), blackPixel);
    EXPECT_EQ(w.at(634, 100), blackPixel);

    w.ticks(22); // s = 23: strip 0 at (299, 0, 1, 480), strip 26 at (325, 149, 1, 182)
    EXPECT_EQ(w.at(298, 0), blackPixel);
    EXPECT_EQ(w.at(299, 0), (SourcePixel{0, 0, outgoing}));
    EXPECT_EQ(w.at(325, 148), blackPixel);
    EXPECT_EQ(w.at(325, 149), (SourcePixel{624, 0, outgoing}));
    EXPECT_EQ(w.at(325, 330), (SourcePixel{624, 477, outgoing}));
    EXPECT_EQ(w.at(325, 331), blackPixel);

    w.ticks(1); // s = 24: edge-on
    EXPECT_EQ(w.at(318, 240), blackPixel);
    // Edge-on, each picture is left with a single column at the centre, incoming at 319 and
    // outgoing at 320.
    EXPECT_EQ(w.at(319, 240), (SourcePixel{0, 240, incoming}));
    EXPECT_EQ(w.at(320, 240), (SourcePixel{0, 240, outgoing}));
    EXPECT_EQ(w.at(321, 240), blackPixel);

    w.ticks(1); // s = 25: strip 0 at (299, 143, 1, 194), strip 26 at (325, -5, 1, 490)
    EXPECT_EQ(w.at(299, 142), blackPixel);
    EXPECT_EQ(w.at(299, 143), (SourcePixel{0, 0, incoming}));
    EXPECT_EQ(w.at(299, 336), (SourcePixel{0, 477, incoming}));
    EXPECT_EQ(w.at(299, 337), blackPixel);
    // Strip 26 is 490 rows high from row −5, taller than the stage, so it is clipped: stage row 0
    // shows source row 4 and row 479 shows 474.
    EXPECT_EQ(w.at(325, 0), (SourcePixel{624, 4, incoming}));
    EXPECT_EQ(w.at(325, 479), (SourcePixel{624, 474, incoming}));

    w.ticks(22); // s = 47: strip 0 at (13, 6, 23, 468), strip 26 at (611, 0, 23, 480)
    EXPECT_EQ(w.at(13, 5), blackPixel);
    EXPECT_EQ(w.at(13, 6), (SourcePixel{0, 0, incoming}));
    EXPECT_EQ(w.at(611, 0), (SourcePixel{624, 0, incoming}));
    EXPECT_EQ(w.at(633, 479), blackPixel);
    EXPECT_EQ(w->state.transitionKind, 3);

    w.ticks(1); // s = 48: the end
    EXPECT_EQ(w->state.transitionKind, 0);
    EXPECT_EQ(w->ui.Picture1->canvas(), w->ui.Master[0]->canvas());
}

TEST(Transitions, ANewTransitionRestartsAndAPictureCommandIsDrawnOver)
{
    TransitionWindow w(".a 5");
    w.ticks(5);
    // A new transition started mid-way replaces the running one: kind 2 from step 0.
    w->runHandler("test", [&] { w->EffectB("5"); });
    EXPECT_EQ(w->state.transitionKind, 2);
    EXPECT_EQ(w->state.transitionStep, 0);

    // A picture command draws picture 1 at once, but the next frame draws over it, starting from
    // the outgoing picture.
    w->runHandler("test", [&] { w->CGLoad("1"); });
    EXPECT_EQ(w.at(100, 100), (SourcePixel{100, 100, 1}));
    w.ticks(1);
    EXPECT_EQ(w.at(100, 100), (SourcePixel{100, 100, outgoing}));
}

} // namespace
