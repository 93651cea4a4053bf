#include <QMenu>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "desktop/settings.h"
#include "levels/sound_levels.h"
#include "platform/mci/midi_bytes.h"
#include "platform/mci/mci_service.h"
#include "platform/mci/sequencer.h"
#include "platform/sound/mixer.h"
#include "platform/sound/wave_bytes.h"
#include "support/scenario_window.h"

// The player's sound levels and mute: each kind of sound heard at its own level, the game's
// own on/off settings kept, the levels remembered, the mute not.

namespace {

using Level = levels::SoundLevels::Level;

// A page for each sound command, each sound a constant of a quarter of full scale.
struct LevelGame : ScenarioWindow {
    explicit LevelGame(const std::string& command)
        : ScenarioWindow(command + "\r\npage\r\n.\r\n")
    {
        for (const char* name : {"v.wav", "n.wav", "r.wav"})
            writeGameFile(folder.path(), name, wavetest::constantWave(44100, 8192));
        writeGameFile(folder.path(), "m.mid", miditest::pianoPiece(2));
    }
    // The left channel of the next `frames` frames the sound device would get.
    std::vector<float> left(int frames = 1024)
    {
        std::vector<float> stereo(std::size_t(2 * frames));
        window->mixer().render(stereo.data(), frames);
        std::vector<float> out;
        for (int i = 0; i < frames; ++i)
            out.push_back(stereo[std::size_t(2 * i)]);
        return out;
    }
};

// The game with the player's levels around it.
struct LeveledGame : LevelGame {
    explicit LeveledGame(const std::string& command) : LevelGame(command) {}
    desktop::Settings settings;
    QMenu menu;
    levels::SoundLevels levels{*window, settings, &menu};
};

// Every level back at 100 % and the configuration without them, whatever a test did.
struct CleanLevels {
    ~CleanLevels()
    {
        QSettings store("vnplayer", "vnplayer");
        store.remove("audio");
    }
};

} // namespace

// Each command's sound at its kind's level (0, 25 and 100 %), with the game's own setting for
// it on or off: off is silent at every level.
TEST(SoundLevels, EachCommandIsHeardAtItsKindsLevel)
{
    CleanLevels clean;
    struct Row {
        const char* command;
        Level level;
        std::uint8_t EngineState::*setting;
    };
    const Row rows[] = {
        {".v v.wav", Level::Voices, &EngineState::voiceSetting},
        {".n n.wav", Level::Effects, &EngineState::seSetting},
        {".r r.wav", Level::Effects, &EngineState::seSetting},
    };
    for (const Row& row : rows) {
        for (int percent : {0, 25, 100}) {
            for (std::uint8_t on : {1, 0}) {
                SCOPED_TRACE(testing::Message() << row.command << " at " << percent << "%, setting " << int(on));
                LeveledGame game(row.command);
                levels::SoundLevels& levels = game.levels;
                // Every other level at 0: only the command's own kind may be heard.
                for (int i = 0; i < levels::SoundLevels::Master; ++i)
                    levels.setLevel(Level(i), Level(i) == row.level ? percent : 0);
                game->state.*row.setting = on;
                game.newGame();
                game.left(); // the level reached over the first buffer
                const float expected = on ? 0.25f * float(percent) / 100.0f : 0.0f;
                EXPECT_EQ(game.left(), std::vector<float>(1024, expected));
            }
        }
    }
}

// A voice at 0 % plays as far as the game can tell: it is sounding until its last frame has
// gone by, as auto-read and reading aloud wait for it.
TEST(SoundLevels, AVoiceAtNoLevelStillPlaysToItsEnd)
{
    CleanLevels clean;
    LeveledGame game(".v v.wav");
    levels::SoundLevels& levels = game.levels;
    levels.setLevel(Level::Voices, 0);
    game.left(); // the sound device pulls on: the level is reached before the voice starts
    game->state.voiceSetting = 1;
    game.newGame();
    for (int done = 0; done + 1024 <= 44100; done += 1024) {
        EXPECT_EQ(game.left(), std::vector<float>(1024, 0.0f));
        EXPECT_TRUE(game->wavePlayer().playingOnce());
    }
    game.left();
    EXPECT_FALSE(game->wavePlayer().playingOnce());
}

// The music at 25 % is the music at 100 %, a quarter as loud, sample for sample.
TEST(SoundLevels, TheMusicIsScaledByItsLevel)
{
    CleanLevels clean;
    auto played = [](int percent) {
        LeveledGame game(".x m.mid");
        levels::SoundLevels& levels = game.levels;
        levels.setLevel(Level::Music, percent);
        levels.setLevel(Level::Voices, 0); // no other kind plays anyway
        game->state.bgmSetting = 1;
        game.newGame();
        std::vector<float> out;
        for (int i = 0; i < 20; ++i) {
            const std::vector<float> buffer = game.left();
            if (i > 0)
                out.insert(out.end(), buffer.begin(), buffer.end());
        }
        const bool synthesised = game->mci().sequencer() && !game->mci().sequencer()->soundfont().empty();
        return std::pair(out, synthesised);
    };
    const auto [full, synthesised] = played(100);
    if (!synthesised)
        GTEST_SKIP() << "no General MIDI soundfont installed (timgm6mb-soundfont)";
    const std::vector<float> quarter = played(25).first;
    ASSERT_EQ(quarter.size(), full.size());
    float loudest = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        EXPECT_NEAR(quarter[i], full[i] * 0.25f, 1e-6f) << i;
        loudest = std::max(loudest, std::abs(full[i]));
    }
    EXPECT_GT(loudest, 0.01f);
}

// Remembered as whole percentages; an edited file's bad value is taken as the nearest valid
// one, with one line on the standard error naming it.
TEST(SoundLevels, RememberedWithBadValuesTakenAsTheNearest)
{
    CleanLevels clean;
    {
        LeveledGame game(".n n.wav");
        levels::SoundLevels& levels = game.levels;
        levels.setLevel(Level::Music, 40);
        levels.setLevel(Level::Master, 75);
    }
    desktop::Settings settings;
    EXPECT_EQ(settings.volume("music"), 40);
    EXPECT_EQ(settings.volume("master"), 75);
    EXPECT_EQ(settings.volume("voices"), 100);

    struct Case {
        const char* stored;
        int taken;
        bool warned;
    };
    const Case cases[] = {{"55", 55, false}, {"150", 100, true}, {"-3", 0, true},
                          {"42.6", 43, true}, {"loud", 100, true}, {"", 100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        QSettings("vnplayer", "vnplayer").setValue("audio/effects_volume", c.stored);
        QString problem;
        EXPECT_EQ(settings.volume("effects", &problem), c.taken);
        EXPECT_EQ(!problem.isEmpty(), c.warned) << problem.toStdString();
        if (c.warned) {
            EXPECT_TRUE(problem.contains("audio/effects_volume")) << problem.toStdString();
        }
    }
    // Started with a bad value: the mixer has the nearest, and one line says so.
    QSettings("vnplayer", "vnplayer").setValue("audio/voices_volume", "250");
    LevelGame game(".n n.wav");
    QMenu menu;
    testing::internal::CaptureStderr();
    levels::SoundLevels levels(*game, settings, &menu);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(levels.level(Level::Voices), 100);
    EXPECT_EQ(game->mixer().level(platform::SoundKind::Voices), 1.0f);
    EXPECT_EQ(game->mixer().level(platform::SoundKind::Effects), 1.0f); // "" stored last
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
    EXPECT_NE(said.find("audio/voices_volume=250"), std::string::npos) << said;
}

// 表示 → 消音 (M) silences everything and brings the levels back as they were; the next
// start is not muted. 表示 → 音量… opens a window of named sliders the keys move.
TEST(SoundLevels, TheMuteAndTheWindowOfSliders)
{
    CleanLevels clean;
    LevelGame game(".n n.wav");
    desktop::Settings settings;
    QMenu menu;
    {
        levels::SoundLevels levels(*game, settings, &menu);
        levels.setLevel(Level::Effects, 50);
        QAction* mute = nullptr;
        QAction* panel = nullptr;
        for (QAction* item : menu.actions()) {
            if (item->text() == QStringLiteral("消音"))
                mute = item;
            if (item->text() == QStringLiteral("音量…"))
                panel = item;
        }
        ASSERT_TRUE(mute && panel);
        EXPECT_EQ(mute->shortcut(), QKeySequence(Qt::Key_M));
        mute->trigger();
        EXPECT_TRUE(game->mixer().muted());
        EXPECT_EQ(game->mixer().level(platform::SoundKind::Effects), 0.5f);
        mute->trigger();
        EXPECT_FALSE(game->mixer().muted());

        panel->trigger();
        ASSERT_NE(levels.panel(), nullptr);
        EXPECT_FALSE(levels.panel()->isModal());
        QStringList names;
        for (int i = 0; i < levels::SoundLevels::levelCount; ++i)
            names << levels.slider(Level(i))->accessibleName();
        EXPECT_EQ(names, QStringList({"音楽", "効果音", "声", "ムービー", "全体"}));
        QSlider* master = levels.slider(Level::Master);
        master->setFocus();
        QTest::keyClick(master, Qt::Key_Left);
        QTest::keyClick(master, Qt::Key_PageDown);
        EXPECT_EQ(levels.level(Level::Master), 70);
        EXPECT_EQ(game->mixer().masterLevel(), 0.7f);
        EXPECT_EQ(settings.volume("master"), 70);
        mute->trigger();
    }
    levels::SoundLevels again(*game, settings, &menu);
    EXPECT_FALSE(again.muted());
    EXPECT_FALSE(game->mixer().muted());
    EXPECT_EQ(game->mixer().masterLevel(), 0.7f);
}
