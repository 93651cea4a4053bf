#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <filesystem>
#include <optional>
#include <set>
#include <gtest/gtest.h>

#include "access/accessibility.h"
#include "desktop/settings.h"
#include "page_text/page_text.h"
#include "platform/sound/mixer.h"
#include "platform/sound/wave_player.h"
#include "reading/reading_aids.h"
#include "support/game_files.h"
#include "support/recording_speech.h"
#include "support/test_window.h"
#include "view/player_view.h"

// The screen a skip stops on is the screen read by hand: for every screen of every route of
// the demo, a skip from the start that stops there (the screens before it read in an earlier
// play) leaves the same story, sound, records, clipboard and speech as reading to it by hand.

namespace {

namespace fs = std::filesystem;

// The demo played with every aid around it: the reading aids, the clipboard hand-out and
// reading aloud.
struct AidedGame : TestWindow {
    explicit AidedGame(const fs::path& readPages)
        : view(*window, settings, {}), aids(*window, settings, view, {readPages, true}),
          text(*window, settings, &menu, readPages.parent_path() / "text.log"),
          speech(new RecordingSpeech),
          access(*window, settings, view, {std::unique_ptr<a11y::Speech>(speech), true, {}})
    {
        copyDemoGame(folder.path());
        aids.setClock([this] { return ms; });
        settings.setSkipUnread(false);
        text.setHandOut(true);
        access.setSelfVoicing(true);
        run("Form_Load", &MainWindow::Form_Load);
        for (int i = 0; i < 4; ++i)
            run("Timer2_Timer", &MainWindow::Timer2_Timer);
        QGuiApplication::clipboard()->setText(QString());
    }
    ~AidedGame()
    {
        text.setHandOut(false);
        access.setSelfVoicing(false);
    }

    void run(const char* name, void (MainWindow::*handler)())
    {
        window->runHandler(name, [this, handler] { ((*window).*handler)(); });
    }
    bool choiceShown() const { return !window->ui.imgSel[0]->isHidden(); }
    bool inStory() const { return window->storyWatch.storyRunning() && !window->state.titleMode; }
    // Lets the sound of the screen be heard: a voice plays to its end.
    void listen()
    {
        std::vector<float> buffer(2 * 1024);
        for (int i = 0; i < 4000 && window->wavePlayer().playingOnce(); ++i)
            window->mixer().render(buffer.data(), 1024);
        access.voiceTick();
        speech->talking = false;
    }
    // The next screen, read by hand: the read-on button, or the route's answer at a choice.
    void next(const std::vector<int>& route, std::size_t& answered)
    {
        if (choiceShown()) {
            const int answer = route.at(answered++);
            window->runHandler("imgSel_Click", [&] { window->imgSel_Click(answer); });
            return;
        }
        while (window->state.transitionKind != 0)
            run("Timer1_Timer", &MainWindow::Timer1_Timer);
        run("imgAhead_Click", &MainWindow::imgAhead_Click);
    }

    QMenu menu;
    desktop::Settings settings;
    view::PlayerView view;
    reading::ReadingAids aids;
    page_text::PageText text;
    RecordingSpeech* speech;
    a11y::Accessibility access;
    qint64 ms = 0;
};

// What a player meets on a screen: the story's state, what sounds, the records on the
// disk, the clipboard and what is said (or waits for the voice to end to be said).
struct Screen {
    std::string message;
    bool choice = false;
    bool waveSounding = false;
    bool voiceSounding = false;
    std::size_t waveLength = 0;
    std::string seName, bgmName;
    std::int32_t apiResult = 0;
    bool midiOpen = false;
    std::string records;
    std::string clipboard;
    std::string speech;

    static Screen of(AidedGame& g)
    {
        MainWindow& w = *g.window;
        Screen s;
        s.message = w.ui.Label1->caption().toStdString();
        s.choice = g.choiceShown();
        s.waveSounding = w.wavePlayer().playing();
        s.voiceSounding = w.wavePlayer().playingOnce();
        s.waveLength = s.waveSounding ? w.wavePlayer().lengthFrames() : 0;
        s.seName = w.state.seName;
        s.bgmName = w.state.bgmName;
        s.apiResult = w.state.apiResult;
        s.midiOpen = w.state.midiOpen;
        for (const char* record : {"state.dat", "cgmode.dat", "endlist.dat"})
            s.records += readGameFile(g.folder.path(), record) + "|";
        s.clipboard = QGuiApplication::clipboard()->text().toStdString();
        const std::vector<QString> said = g.speech->said();
        const QString speech = !g.access.waitingToBeSaid().isEmpty() ? g.access.waitingToBeSaid()
                               : said.empty()                          ? QString()
                                                                       : said.back();
        s.speech = speech.toStdString();
        return s;
    }
};

void expectSame(const Screen& skipped, const Screen& byHand)
{
    EXPECT_EQ(skipped.message, byHand.message);
    EXPECT_EQ(skipped.choice, byHand.choice);
    EXPECT_EQ(skipped.waveSounding, byHand.waveSounding) << "a wave sounds";
    EXPECT_EQ(skipped.voiceSounding, byHand.voiceSounding) << "a voice sounds";
    EXPECT_EQ(skipped.waveLength, byHand.waveLength) << "the wave that sounds";
    EXPECT_EQ(skipped.seName, byHand.seName);
    EXPECT_EQ(skipped.bgmName, byHand.bgmName);
    EXPECT_EQ(skipped.apiResult, byHand.apiResult);
    EXPECT_EQ(skipped.midiOpen, byHand.midiOpen);
    EXPECT_EQ(skipped.records, byHand.records) << "the records";
    EXPECT_EQ(skipped.clipboard, byHand.clipboard) << "the clipboard";
    EXPECT_EQ(skipped.speech, byHand.speech) << "what is said";
}

// A screen reached by hand: what it shows, the answers taken before it, and the pages
// shown before it.
struct Reached {
    Screen screen;
    std::size_t answers = 0;
    std::set<PageKey> pagesBefore;
};

// Records the key of each page shown.
struct PageKeys : StoryWatcher {
    void pageShown(const ShownPage& page) override { keys.insert(page.key); }
    std::set<PageKey> keys;
};

// Reads the route by hand from a new game to its end, listening to each screen.
std::vector<Reached> readByHand(const fs::path& readPages, const std::vector<int>& route)
{
    AidedGame g(readPages);
    PageKeys shown;
    g.window->storyWatch.add(shown);
    g.run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
    std::vector<Reached> screens;
    std::size_t answered = 0;
    std::set<PageKey> before;
    while (g.inStory() && screens.size() < 100) {
        screens.push_back({Screen::of(g), answered, before});
        before = shown.keys;
        g.listen();
        g.next(route, answered);
    }
    g.window->storyWatch.remove(shown);
    return screens;
}

// A new game, then Ctrl held: the skip runs over the screens read before, waiting at each
// choice, where the route's answer is taken with Ctrl still held, until it stops: at an
// unread page, or at the choice after `answers` answers.
Screen skipFromTheStart(const fs::path& readPages, const std::vector<int>& route,
                        std::size_t answers)
{
    AidedGame g(readPages);
    g.run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
    g.aids.setCtrlHeld(true);
    g.ms += reading::ReadingAids::holdDelay + 1;
    std::size_t answered = 0;
    for (int tick = 0; tick < 400 && g.inStory(); ++tick) {
        if (g.choiceShown()) {
            if (answered == answers)
                break;
            g.next(route, answered);
            continue;
        }
        if (!g.aids.skipping())
            break;
        g.ms += reading::ReadingAids::skipInterval;
        g.aids.skipTick();
    }
    return Screen::of(g);
}

TEST(SkipStop, TheScreenASkipStopsOnIsTheScreenReadByHand)
{
    // The screens after the same answers are the same on every route: each is checked once.
    std::set<std::pair<std::vector<int>, std::size_t>> checked;
    for (int routeNumber = 0; routeNumber < 8; ++routeNumber) {
        const std::vector<int> route = {routeNumber >> 2 & 1, routeNumber >> 1 & 1, routeNumber & 1};
        QTemporaryDir handData;
        const std::vector<Reached> screens =
            readByHand(fs::path(handData.path().toStdString()) / "read.txt", route);
        ASSERT_GT(screens.size(), 10u);
        for (std::size_t screen = 1; screen < screens.size(); ++screen) {
            SCOPED_TRACE(testing::Message() << "route " << route[0] << route[1] << route[2]
                                            << ", screen " << screen + 1);
            const Reached& byHand = screens[screen];
            const std::vector<int> before(route.begin(), route.begin() + long(byHand.answers));
            if (!checked.insert({before, screen}).second)
                continue;
            // An earlier play read every page before this screen.
            QTemporaryDir skipData;
            const fs::path skipPages = fs::path(skipData.path().toStdString()) / "read.txt";
            writeGameFile(skipData.path(), "read.txt", reading::ReadPages::format(byHand.pagesBefore));
            const Screen skipped = skipFromTheStart(skipPages, route, byHand.answers);
            ASSERT_EQ(skipped.message, byHand.screen.message);
            expectSame(skipped, byHand.screen);
        }
    }
}

} // namespace
