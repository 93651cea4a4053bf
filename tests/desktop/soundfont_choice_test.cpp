/*
 * Tests how the list of candidate soundfonts is built and that the chosen one reaches the
 * synthesizer. A fixture fills a temporary directory with two system folders plus loose files, and
 * passes the player's wishes together with those folders to chooseSoundfonts. The checks look at
 * the order of the candidates and at the warnings about wishes that were rejected. The playback
 * tests run only when TimGM6mb (and, for .sf3, sf3convert) is installed.
 */
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "desktop/soundfont_choice.h"
#include "platform/mci/midi_bytes.h"
#include "support/game_files.h"
#include "support/test_window.h"

// Which General MIDI soundfont the music uses: the player's choice first, then the system's.

namespace fs = std::filesystem;

namespace {

// The first bytes of a SoundFont file (enough for the check; FluidSynth is not asked).
std::string soundfontBytes()
{
    // The length is given explicitly because the bytes contain zeros, which would otherwise end
    // the string at the first one.
    return std::string("RIFF\x04\x00\x00\x00sfbk", 12);
}

// Puts the fixture's files under sf2 and sf3; mine.sf2 and text.sf2 sit at the root, outside both
// system folders, so they can only come in as wishes.
struct SystemFolders {
    QTemporaryDir dir;
    // These initializers read dir, so dir must stay declared before them in order to be
    // constructed first.
    fs::path sf2 = fs::path(dir.path().toStdString()) / "sf2";
    fs::path sf3 = fs::path(dir.path().toStdString()) / "sf3";

    SystemFolders()
    {
        const QString root = dir.path();
        writeGameFile(root, "sf2/default-GM.sf2", soundfontBytes());
        writeGameFile(root, "sf2/TimGM6mb.sf2", soundfontBytes());
        writeGameFile(root, "sf2/b.sf2", soundfontBytes());
        writeGameFile(root, "sf3/a.sf3", soundfontBytes());
        // A file with another extension, which no expected candidate list includes.
        writeGameFile(root, "sf2/notes.txt", "not one");
        writeGameFile(root, "mine.sf2", soundfontBytes());
        // Has a soundfont's extension but not its bytes, so it is rejected as a wish.
        writeGameFile(root, "text.sf2", "a text file with the name of one");
    }
    fs::path at(const char* name) const { return fs::path(dir.path().toStdString()) / name; }
    desktop::SoundfontChoice choose(const desktop::SoundfontWishes& wishes) const
    {
        return desktop::chooseSoundfonts(wishes, {sf2, sf3});
    }
};

// The expected list puts default-GM and TimGM6mb first, then a.sf3 before b.sf2 across both
// folders, and leaves out notes.txt.
TEST(SoundfontChoice, TheSystemsInTheirOrder)
{
    SystemFolders system;
    const desktop::SoundfontChoice choice = system.choose({});
    EXPECT_EQ(choice.candidates,
              (std::vector<fs::path>{system.sf2 / "default-GM.sf2", system.sf2 / "TimGM6mb.sf2",
                                     system.sf3 / "a.sf3", system.sf2 / "b.sf2"}));
    EXPECT_TRUE(choice.warnings.empty());
}

TEST(SoundfontChoice, TheOptionThenTheVariableThenTheConfigurationComeFirst)
{
    SystemFolders system;
    const fs::path mine = system.at("mine.sf2");
    const fs::path other = system.sf2 / "b.sf2";
    struct Case {
        const char* what;
        desktop::SoundfontWishes wishes;
        fs::path first;
        std::size_t warnings;
    };
    // The wishes are, in order, option, variable and configuration. In both one-warning cases the
    // option is set and rejected, so the check below can dereference it.
    const Case cases[] = {
        {"the option", {mine, other, other}, mine, 0},
        {"the variable", {std::nullopt, mine, other}, mine, 0},
        {"the configuration", {std::nullopt, std::nullopt, mine}, mine, 0},
        {"a missing option, then the variable", {system.at("none.sf2"), mine, std::nullopt}, mine, 1},
        {"not a soundfont, then the system's", {system.at("text.sf2"), std::nullopt, std::nullopt},
         system.sf2 / "default-GM.sf2", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const desktop::SoundfontChoice choice = system.choose(c.wishes);
        ASSERT_FALSE(choice.candidates.empty());
        EXPECT_EQ(choice.candidates.front(), c.first);
        ASSERT_EQ(choice.warnings.size(), c.warnings);
        if (c.warnings) {
            // The warning must name the rejected path.
            EXPECT_NE(choice.warnings[0].find(c.wishes.option->string()), std::string::npos);
        }
    }
}

// The player's choice reaches the synthesizer.
TEST(SoundfontChoice, TheChosenSoundfontPlays)
{
    const fs::path small = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    // Skipped rather than failed on machines without this soundfont.
    if (!desktop::isSoundfont(small))
        GTEST_SKIP() << "TimGM6mb is not installed";
    QTemporaryDir game;
    writeGameFile(game.path(), "m.mid", miditest::pianoPiece(1));
    RecordingHost host;
    MainWindow window(WindowServices{.host = host,
                                     .folder = platform::GameFolder(game.path().toStdString()),
                                     .manualClock = true,
                                     .soundfonts = {small}});
    window.mci().send("open m.mid alias MIDI1");
    ASSERT_NE(window.mci().sequencer(), nullptr);
    EXPECT_EQ(window.mci().sequencer()->soundfont(), small);
}

// A soundfont with compressed samples (.sf3) plays as well as an .sf2: TimGM6mb converted
// by sf3convert, and a note of the piano rendered through it.
TEST(SoundfontChoice, AnSf3SoundfontPlays)
{
    const fs::path small = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!desktop::isSoundfont(small) || QStandardPaths::findExecutable("sf3convert").isEmpty())
        GTEST_SKIP() << "needs TimGM6mb and sf3convert";
    QTemporaryDir game;
    const QString sf3 = game.path() + "/TimGM6mb.sf3";
    ASSERT_EQ(QProcess::execute("sf3convert", {"-z", QString::fromStdString(small.string()), sf3}), 0);
    ASSERT_TRUE(desktop::isSoundfont(sf3.toStdString()));
    const desktop::SoundfontChoice choice =
        desktop::chooseSoundfonts({sf3.toStdString(), std::nullopt, std::nullopt}, {});
    ASSERT_EQ(choice.candidates.size(), 1u);

    writeGameFile(game.path(), "m.mid", miditest::pianoPiece(2));
    platform::GameFolder folder(game.path().toStdString());
    platform::Mixer mixer;
    platform::MciService mci(folder, mixer, platform::SequencerSettings{choice.candidates, 0.6});
    ASSERT_EQ(mci.send("open m.mid alias MIDI1"), "");
    EXPECT_EQ(mci.sequencer()->soundfont(), sf3.toStdString());
    mci.send("play MIDI1 from 0");
    // Holds two floats per frame for each 1024-frame render.
    std::vector<float> sound(2 * 1024);
    float loudest = 0;
    // Twenty renders give 20480 frames, taking the loudest sample seen.
    for (int i = 0; i < 20; ++i) {
        mixer.render(sound.data(), 1024);
        for (float v : sound)
            loudest = std::max(loudest, std::abs(v));
    }
    // A level above 0.01 means notes were actually synthesized, not silence.
    EXPECT_GT(loudest, 0.01f);
}

} // namespace
