/*
 * Checks the window's loading: the start picture on the stage, which menus are enabled, the three
 * settings read from state.dat and the check marks they give, and the media control's first flags
 * and opening state. It also checks that each settings item rewrites the whole file, and that bad
 * settings or a missing start picture end the program with one message box naming the file. A last
 * pair of tests covers the exits: each way out must close the scenario and end the program. Each
 * case builds its own FrontEndWindow and calls load() before reading state or running a handler
 * through run().
 */
#include <gtest/gtest.h>

#include "support/front_end_game.h"

namespace {

// The six settings check items as one value, in on/off pairs for sound effects, voice and music;
// the defaulted == compares a whole set in one expectation.
struct Marks {
    bool seOn, seOff, voiceOn, voiceOff, bgmOn, bgmOff;
    bool operator==(const Marks&) const = default;
};

Marks marks(const WidgetSet& ui)
{
    return {ui.SEOn->isChecked(),    ui.SEOff->isChecked(), ui.VoiceOn->isChecked(),
            ui.VoiceOff->isChecked(), ui.BgmOn->isChecked(), ui.BgmOff->isChecked()};
}

TEST(Startup, PreparesTheWindowAndReadsTheSettings)
{
    FrontEndWindow w;
    w.load();
    ASSERT_FALSE(w.host.programEnded());
    // The stage must show the colour that frontEndColour gives for the start picture.
    EXPECT_EQ(w.stageColour(), frontEndColour("data/題字.jpg"));
    EXPECT_FALSE(w->ui.SystemMenu->menuAction()->isEnabled());
    EXPECT_TRUE(w->ui.config->menuAction()->isEnabled());
    // The default file holds 1, 0, 1: effects on, voice off, music on, hence marks on SEOn,
    // VoiceOff and BgmOn only.
    EXPECT_EQ(w->state.seSetting, 1);
    EXPECT_EQ(w->state.voiceSetting, 0);
    EXPECT_EQ(w->state.bgmSetting, 1);
    EXPECT_EQ(marks(w->ui), (Marks{true, false, false, true, true, false}));
    EXPECT_FALSE(w->MMControl1.Notify);
    EXPECT_TRUE(w->MMControl1.Wait);
    EXPECT_FALSE(w->MMControl1.Shareable);
    EXPECT_EQ(w->MMControl1.DeviceType, "WaveAudio");
    EXPECT_TRUE(w->state.titleMode);
    EXPECT_TRUE(w->state.openingRunning);
    EXPECT_EQ(w->state.replayMarker, 1);
    EXPECT_EQ(w->state.transitionKind, 0);
    EXPECT_FALSE(w->state.midiOpen);
}

TEST(Startup, AValueOtherThanZeroOrOneLeavesItsPairUnmarked)
{
    FrontEndWindow w;
    // 2 and 255 fit a byte but are neither 0 nor 1, so neither item of their pair is marked, while
    // voice 1 marks VoiceOn; the value 2 itself is still kept.
    writeGameFile(w.folder.path(), "state.dat", " 2 \r\n 1 \r\n 255 \r\n");
    w.load();
    ASSERT_FALSE(w.host.programEnded());
    EXPECT_EQ(marks(w->ui), (Marks{false, false, true, false, false, false}));
    EXPECT_EQ(w->state.seSetting, 2);
}

TEST(Startup, EachSettingsItemRewritesAllThreeLines)
{
    using Handler = void (MainWindow::*)();
    // Starting from 1, 0, 1, only the setting the item touches changes, and each line is written
    // as space, digit, space, CR LF.
    const std::tuple<const char*, Handler, const char*, Marks> cases[] = {
        {"SEOn_Click", &MainWindow::SEOn_Click, " 1 \r\n 0 \r\n 1 \r\n", {true, false, false, true, true, false}},
        {"SEOff_Click", &MainWindow::SEOff_Click, " 0 \r\n 0 \r\n 1 \r\n", {false, true, false, true, true, false}},
        {"VoiceOn_Click", &MainWindow::VoiceOn_Click, " 1 \r\n 1 \r\n 1 \r\n", {true, false, true, false, true, false}},
        {"VoiceOff_Click", &MainWindow::VoiceOff_Click, " 1 \r\n 0 \r\n 1 \r\n", {true, false, false, true, true, false}},
        {"BgmOn_Click", &MainWindow::BgmOn_Click, " 1 \r\n 0 \r\n 1 \r\n", {true, false, false, true, true, false}},
        {"BgmOff_Click", &MainWindow::BgmOff_Click, " 1 \r\n 0 \r\n 0 \r\n", {true, false, false, true, false, true}},
    };
    for (const auto& [name, handler, bytes, expected] : cases) {
        SCOPED_TRACE(name);
        FrontEndWindow w;
        w.load();
        // Whatever the file holds, the item writes all three lines anew.
        writeGameFile(w.folder.path(), "state.dat", "garbage");
        w.run(name, handler);
        ASSERT_FALSE(w.host.programEnded());
        EXPECT_EQ(readGameFile(w.folder.path(), "state.dat"), bytes);
        EXPECT_EQ(marks(w->ui), expected);
    }
}

TEST(Startup, BadSettingsAndAMissingStartPictureAreFatal)
{
    struct Case {
        const char* name;
        std::string state;
        bool removePicture;
        const char* named;
    };
    // A value must be a whole number from 0 to 255 with three present; the last case keeps good
    // settings but removes the start picture, so the message must name the picture.
    const Case cases[] = {
        {"a value that does not fit a byte", " 256 \r\n 0 \r\n 1 \r\n", false, "state.dat"},
        {"a negative value", "-1 \r\n 0 \r\n 1 \r\n", false, "state.dat"},
        {"text", "on\r\n 0 \r\n 1 \r\n", false, "state.dat"},
        {"too few values", " 1 \r\n 0 \r\n", false, "state.dat"},
        {"no file", "", false, "state.dat"},
        {"no start picture", " 1 \r\n 0 \r\n 1 \r\n", true, "題字.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrontEndWindow w;
        // An empty state string means the file is deleted, not written empty.
        if (c.state.empty())
            QFile::remove(w.folder.path() + "/state.dat");
        else
            writeGameFile(w.folder.path(), "state.dat", c.state);
        if (c.removePicture)
            QFile::remove(w.folder.path() + "/data/題字.jpg");
        w.load();
        // Exactly one message box must appear, its text naming the file, before the program ends.
        ASSERT_EQ(w.host.boxes.size(), 1u);
        EXPECT_TRUE(w.host.boxes[0].text.contains(QString::fromUtf8(c.named)))
            << w.host.boxes[0].text.toStdString();
        EXPECT_TRUE(w.host.programEnded());
    }
}

TEST(Startup, EveryWayOutClosesTheScenarioAndEndsTheProgram)
{
    using Handler = void (MainWindow::*)();
    // Each exit must close the open scenario, set scriptFile to 0 and end the program without any
    // message box.
    const std::pair<const char*, Handler> exits[] = {
        {"Form_Unload", &MainWindow::Form_Unload},
        {"EndMenu_Click", &MainWindow::EndMenu_Click},
        {"EndImage_Click", &MainWindow::EndImage_Click},
    };
    for (const auto& [name, handler] : exits) {
        SCOPED_TRACE(name);
        FrontEndWindow w;
        w.load();
        // newGame opens the scenario, so each exit has something to close.
        w.newGame();
        ASSERT_TRUE(w->scenario.isOpen());
        w.run(name, handler);
        EXPECT_FALSE(w->scenario.isOpen());
        EXPECT_EQ(w->state.scriptFile, 0);
        EXPECT_TRUE(w.host.programEnded());
        EXPECT_TRUE(w.host.boxes.empty());
    }
}

TEST(Startup, ClosingTheWindowRunsTheUnloadHandler)
{
    FrontEndWindow w;
    w.load();
    w->show();
    std::vector<std::string> entered;
    w->handlerEntered = [&](const char* name) { entered.emplace_back(name); };
    // Closing through Qt must reach Form_Unload exactly once.
    w->close();
    EXPECT_EQ(entered, std::vector<std::string>{"Form_Unload"});
    EXPECT_TRUE(w.host.programEnded());
}

} // namespace
