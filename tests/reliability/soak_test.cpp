#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <malloc.h>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/files/write_behind.h"
#include "platform/mci/mci_service.h"
#include "platform/sound/mixer.h"
#include "shell/main_window.h"
#include "support/game_files.h"
#include "support/recording_host.h"

#if defined(__SANITIZE_ADDRESS__)
#define SOAK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_UNDER_ASAN 1
#endif
#endif
#ifdef SOAK_UNDER_ASAN
// The sanitizer's count of bytes in live blocks; GCC does not ship the header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// A long random session on the demo game, through the real window: a seeded player clicks
// whatever a person could click at that moment (read-on, either answer, the six save and
// load slots, the title buttons, every extras screen and its buttons, the settings) and lets
// time pass by rendering the sound, delivering the queued calls of the movie and music
// threads and calling the timers' tick handlers. Nothing waits on the clock, so the run
// takes the same events on any machine. Along the way it checks that no error box ever
// appears, that the record files stay well-formed and hold what was written, and that
// memory stays flat once the session is warmed up.
//
// The session is reproducible from its seed, which is printed; VNPLAYER_SOAK_SEED replays
// another one and VNPLAYER_SOAK_EVENTS lengthens the run.

namespace {

constexpr std::uint64_t defaultSeed = 0x5eed2024c0ffeeULL;
constexpr long minimumEvents = 20000;
constexpr long warmUpEvents = 2000;
// The live heap may hold this much more at the end than after the warm-up: a leak of 60
// bytes an event over the ~18 000 events that follow the warm-up crosses it. It counts
// every block not freed, reachable or not, so it finds a leak whether or not the leak
// checker runs. The caches that fill as text and pictures are first shown settle within
// the warm-up; after it a clean run stays within about 0.4 MiB, the most the MCI
// service's log of recent commands takes as it fills up.
constexpr std::size_t heapGrowthBound = 1u << 20;
// The resident size is coarser: freed memory is not always handed back to the system at
// once. Under AddressSanitizer a freed block waits in the quarantine (256 MiB unless
// ASAN_OPTIONS says otherwise) before it is reused, and the sanitizer's allocator keeps the
// pages of every size of block it has ever held that many of, so the resident size still
// moves by tens of MiB after the warm-up; there only a gross leak shows in it, and the
// live heap above is the measure that counts.
#ifdef SOAK_UNDER_ASAN
constexpr std::size_t rssGrowthBound = 384u << 20;
#else
constexpr std::size_t rssGrowthBound = 32u << 20;
#endif

long environmentNumber(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    return std::strtol(text, nullptr, 0);
}

std::size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Bytes in live heap blocks: what the program holds, without the allocator's free lists or
// the sanitizer's quarantine.
std::size_t liveHeapBytes()
{
#ifdef SOAK_UNDER_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// The processor time of the calling thread: the run's own cost, whatever else the machine
// is doing.
double threadCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double mebibytes(std::size_t bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

double signedMebibytes(std::size_t later, std::size_t earlier)
{
    return later >= earlier ? mebibytes(later - earlier) : -mebibytes(earlier - later);
}

// Whether a record file is the line `first` (none when empty) and then `count` lines, each
// one of `fields`, every line ended by CR LF and nothing after the last.
bool recordForm(const std::string& bytes, const std::string& first,
                const std::vector<std::string>& fields, int count)
{
    std::size_t at = 0;
    auto line = [&](const std::string& text) {
        const std::string expected = text + "\r\n";
        if (bytes.compare(at, expected.size(), expected) != 0)
            return false;
        at += expected.size();
        return true;
    };
    if (!first.empty() && !line(first))
        return false;
    for (int i = 0; i < count; ++i) {
        if (!std::any_of(fields.begin(), fields.end(), line))
            return false;
    }
    return at == bytes.size();
}

// One thing the player can do now: its name for the trail, how often it is picked
// relative to the others, and the doing of it.
struct Action {
    std::string name;
    unsigned weight;
    std::function<void()> run;
};

// What the session counts, to show that it went everywhere.
struct Coverage {
    long storiesFinished = 0;
    long answers[2] = {0, 0};
    long savesWritten = 0;
    long loadsResumed = 0;
    long loadsRefused = 0;
    long galleryOpened = 0;
    long viewerOpened = 0;
    long replaysFinished = 0;
    long musicPlayed = 0;
    long moviesPlayed = 0;
    long transitionsFinished = 0;
    long titleVisits = 0;
};

// A game folder for the session. Every record the game writes is flushed to its disk before
// it replaces the old one; on a memory file system that costs nothing, so the run's length
// does not depend on the disk of the machine. Elsewhere the system's temporary folder.
QString sessionFolderTemplate()
{
    const QDir memory(QStringLiteral("/dev/shm"));
    if (memory.exists() && ::access("/dev/shm", W_OK) == 0)
        return memory.filePath(QStringLiteral("vnplayer-soak-XXXXXX"));
    return QDir(QDir::tempPath()).filePath(QStringLiteral("vnplayer-soak-XXXXXX"));
}

// The demo game in a window, and a player that takes one random action at a time.
class SoakPlayer {
public:
    explicit SoakPlayer(std::uint64_t seed) : folder(sessionFolderTemplate()), random(seed)
    {
        copyDemoGame(folder.path());
        // As in the player, the records are flushed to the disk on the writer's thread; the
        // clock is the test's and the sound is rendered by hand.
        window = std::make_unique<MainWindow>(WindowServices{
            .host = host,
            .folder = platform::GameFolder(folder.path().toStdString()),
            .manualClock = true,
            .writeRecordsBehind = true});
        // As the program starts: the form loads, then the window is shown.
        handler("Form_Load", [this] { window->Form_Load(); });
        window->show();
        cgSeenBefore = readFlags("cgmode.dat");
        endingsBefore = readFlags("endlist.dat");
    }

    QTemporaryDir folder;
    RecordingHost host;
    std::unique_ptr<MainWindow> window;

    // Takes one action; false once an invariant has failed (the reason is in `fault`).
    bool step(long index)
    {
        const std::vector<Action> actions = available();
        unsigned total = 0;
        for (const Action& a : actions)
            total += a.weight;
        if (total == 0)
            return failWith("no action is possible");
        // Past the opening there is always something to click besides waiting and the
        // settings: a screen with nothing else would leave the player only the close box.
        const bool deadEnd = std::all_of(actions.begin(), actions.end(), [](const Action& a) {
            return a.name == "time passes" || a.name.starts_with("setting ");
        });
        if (deadEnd && !w().state.openingRunning)
            return failWith("nothing can be clicked but the settings");
        unsigned pick = static_cast<unsigned>(random() % total);
        const Action* chosen = &actions.front();
        for (const Action& a : actions) {
            if (pick < a.weight) {
                chosen = &a;
                break;
            }
            pick -= a.weight;
        }
        trail.push_back(std::to_string(index) + " " + chosen->name);
        if (trail.size() > trailLength)
            trail.pop_front();
        chosen->run();
        return checkInvariants(index);
    }

    // The title is on, no movie is open and nothing is being drawn: the moment at which the
    // memory held is comparable from one visit to the next.
    bool quiet() const
    {
        return window->state.titleMode && !window->state.openingRunning &&
               !window->MMControl1.isOpen() && window->state.transitionKind == 0;
    }

    // Closes the window by its close box, as the player would at the end.
    void closeWindow()
    {
        window->close();
    }

    std::string trailText() const
    {
        std::ostringstream out;
        for (const std::string& line : trail)
            out << "  " << line << "\n";
        return out.str();
    }

    std::string fault;
    Coverage coverage;

private:
    static constexpr std::size_t trailLength = 60;

    void handler(const char* name, const std::function<void()>& body)
    {
        window->runHandler(name, body);
    }

    MainWindow& w() { return *window; }
    const MainWindow& w() const { return *window; }

    bool usable(const QWidget* widget) const
    {
        return widget->isEnabled() && widget->isVisibleTo(window.get());
    }

    // Whether a click at `at` (the widget's centre by default) lands on the widget: it is
    // shown and enabled, and no other widget lies over it there.
    bool reachable(QWidget* widget, std::optional<QPoint> at = std::nullopt) const
    {
        if (!usable(widget))
            return false;
        const QPoint point = at.value_or(widget->rect().center());
        QWidget* top = window->childAt(widget->mapTo(window.get(), point));
        return top == widget || (top && widget->isAncestorOf(top));
    }

    bool systemMenuOpen() const { return w().ui.SystemMenu->isEnabled(); }

    // A left click at the widget's centre (or at `at`), delivered as mouse events.
    static void click(QWidget* widget, std::optional<QPoint> at = std::nullopt)
    {
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier,
                          at.value_or(widget->rect().center()));
    }

    static void pointAt(QWidget* widget, QPoint at)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }

    // Time passing: the sound a device would have played in a Timer1 interval, the calls the
    // movie and music threads queued meanwhile, and the ticks of the timers that are due.
    void letTimePass()
    {
        std::vector<float> sound(2 * 2205);
        w().mixer().render(sound.data(), 2205);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ++ticks;
        // Timer1 every 50 ms, Timer3 every 100 ms and Timer2 every second, each only while it
        // is enabled; the opening's seconds are shortened to one tick each.
        const WidgetSet& ui = w().ui;
        const bool drawing = w().state.transitionKind != 0;
        if (ui.Timer1->enabled())
            handler("Timer1_Timer", [this] { w().Timer1_Timer(); });
        if (drawing && w().state.transitionKind == 0)
            ++coverage.transitionsFinished;
        if (ticks % 2 == 0 && ui.Timer3->enabled())
            handler("Timer3_Timer", [this] { w().Timer3_Timer(); });
        if ((ticks % 20 == 0 || w().state.openingRunning) && ui.Timer2->enabled())
            handler("Timer2_Timer", [this] { w().Timer2_Timer(); });
    }

    // A click that may end the story or a replay: counts the returns to the title.
    void storyStep(const std::function<void()>& body)
    {
        const bool wasInGame = w().state.gameMode;
        const bool wasReplaying = w().state.sceneReplayMode;
        body();
        if (wasInGame && w().state.titleMode)
            ++(wasReplaying ? coverage.replaysFinished : coverage.storiesFinished);
    }

    void save(int slot)
    {
        QAction* items[] = {w().ui.save1, w().ui.save2, w().ui.save3,
                            w().ui.save4, w().ui.save5, w().ui.save6};
        const std::int16_t point = w().state.savePoint;
        items[slot - 1]->trigger();
        slotContents[slot] = (point < 0 ? "" : " ") + std::to_string(point) + " \r\n";
        ++coverage.savesWritten;
    }

    // A load by the menu or by the load screen's button; a slot never written is refused
    // with a beep and changes nothing.
    void load(int slot, const std::function<void()>& how)
    {
        const int beeps = host.beeps;
        const bool known = slotContents.count(slot) != 0;
        const EngineState& s = w().state;
        const bool wasTitle = s.titleMode, wasGame = s.gameMode, wasLoadScreen = s.loadScreenMode;
        how();
        if (known) {
            ++coverage.loadsResumed;
            if (!s.gameMode)
                failWith("a load of slot " + std::to_string(slot) + " did not resume the game");
            return;
        }
        ++coverage.loadsRefused;
        if (host.beeps != beeps + 1)
            failWith("a load of the empty slot " + std::to_string(slot) + " was not refused");
        if (s.titleMode != wasTitle || s.gameMode != wasGame || s.loadScreenMode != wasLoadScreen)
            failWith("a refused load of slot " + std::to_string(slot) + " changed the screen");
    }

    std::vector<Action> available()
    {
        std::vector<Action> actions;
        auto offer = [&](std::string name, unsigned weight, std::function<void()> run) {
            actions.push_back({std::move(name), weight, std::move(run)});
        };
        WidgetSet& ui = w().ui;
        const EngineState& s = w().state;

        // While a picture is being drawn in, the read-on button is blocked and the player
        // mostly waits for it.
        const bool blocked = s.gameMode && !usable(ui.imgAhead) && s.transitionKind != 0;
        offer("time passes", blocked ? 60 : 6, [this] { letTimePass(); });

        // The settings menu is always there.
        const std::pair<QAction*, const char*> settings[] = {
            {ui.SEOn, "SE on"},         {ui.SEOff, "SE off"}, {ui.VoiceOn, "voice on"},
            {ui.VoiceOff, "voice off"}, {ui.BgmOn, "BGM on"}, {ui.BgmOff, "BGM off"}};
        {
            const auto& [item, name] = settings[random() % 6];
            QAction* chosen = item;
            offer(std::string("setting ") + name, 1, [this, chosen] {
                chosen->trigger();
                settingsWritten = true;
            });
        }

        if (systemMenuOpen()) {
            const int slot = static_cast<int>(random() % 6) + 1;
            offer("menu save" + std::to_string(slot), 3, [this, slot] { save(slot); });
            const int from = static_cast<int>(random() % 6) + 1;
            QAction* loads[] = {ui.load1, ui.load2, ui.load3, ui.load4, ui.load5, ui.load6};
            QAction* item = loads[from - 1];
            offer("menu load" + std::to_string(from), 2,
                  [this, from, item] { load(from, [item] { item->trigger(); }); });
            // Starting afresh from the menu in the middle of a story is rare.
            if (random() % 4 == 0)
                offer("menu new game", 1, [this] { w().ui.NewGame->trigger(); });
        }

        // The story: read on, answer, point at the buttons.
        if (reachable(ui.imgAhead)) {
            offer("read on", 40, [this] { storyStep([this] { click(w().ui.imgAhead); }); });
            offer("point at read-on", 1, [this] { pointAt(w().ui.imgAhead, {4, 4}); });
        }
        for (int i = 0; i <= 1; ++i) {
            const bool answerable = !s.loadingGame && !ui.lblSel[i]->caption().isEmpty();
            auto answer = [this, i, answerable](QWidget* target) {
                storyStep([target] { click(target); });
                if (answerable)
                    ++coverage.answers[i];
            };
            if (reachable(ui.imgSel[i]))
                offer("answer " + std::to_string(i) + " by its button", 8,
                      [answer, i, this] { answer(w().ui.imgSel[i]); });
            if (reachable(ui.lblSel[i])) {
                offer("answer " + std::to_string(i) + " by its text", 4,
                      [answer, i, this] { answer(w().ui.lblSel[i]); });
                offer("point at answer " + std::to_string(i), 1,
                      [this, i] { pointAt(w().ui.lblSel[i], {8, 8}); });
            }
        }

        // The seven buttons of the title, which the load screen reuses for its slots. The
        // title's end button would end the program, so the player leaves it alone.
        if (s.loadScreenMode) {
            platform::ui::ImageButton* slotButtons[] = {ui.NewGameImage, ui.LoadGameImage,
                                                        ui.CGImage,      ui.SceneImage,
                                                        ui.MusicImage,   ui.AnimeImage};
            for (int k = 1; k <= 6; ++k) {
                platform::ui::ImageButton* button = slotButtons[k - 1];
                if (reachable(button))
                    offer("load screen slot " + std::to_string(k), 2,
                          [this, k, button] { load(k, [button] { click(button); }); });
            }
            if (reachable(ui.EndImage))
                offer("load screen back", 3, [this] { click(w().ui.EndImage); });
        } else {
            const std::tuple<platform::ui::ImageButton*, const char*, unsigned> title[] = {
                {ui.NewGameImage, "title new game", 4}, {ui.LoadGameImage, "title load", 2},
                {ui.CGImage, "title CG gallery", 3},    {ui.SceneImage, "title scene replay", 3},
                {ui.MusicImage, "title music room", 3}, {ui.AnimeImage, "title movie gallery", 3}};
            for (const auto& [button, name, weight] : title) {
                if (!reachable(button))
                    continue;
                platform::ui::ImageButton* b = button;
                offer(name, weight, [this, b] { enterFromTitle(b); });
            }
        }

        // The stage: in the gallery a frame follows the pointer and a click opens the
        // picture under it; elsewhere a click on the stage is simply a click.
        QWidget* stage = ui.Picture1->client();
        const QPoint at(static_cast<int>(random() % 640), static_cast<int>(random() % 480));
        if (s.cgGalleryMode) {
            if (reachable(ui.CGGo))
                offer("gallery next page", 2, [this] { click(w().ui.CGGo); });
            if (reachable(ui.CGBack))
                offer("gallery previous page", 2, [this] { click(w().ui.CGBack); });
            if (reachable(stage, at)) {
                offer("gallery point and click", 6, [this, stage, at] {
                    pointAt(stage, at);
                    const bool viewing = w().state.cgViewing;
                    click(stage, at);
                    if (!viewing && w().state.cgViewing)
                        ++coverage.viewerOpened;
                });
            }
        } else if (reachable(stage, at)) {
            offer("click the stage", 1, [stage, at] { click(stage, at); });
        }

        // The arrows, play and stop shared by the music room, the movie gallery and the
        // scene list, and the Back of every extras screen.
        const std::tuple<platform::ui::ImageButton*, const char*, unsigned> shared[] = {
            {ui.MusicGo, "next title", 2},
            {ui.MusicBack, "previous title", 2},
            {ui.MusicPlay, "play", 3},
            {ui.MusicStop, "stop", 2}};
        for (const auto& [button, name, weight] : shared) {
            if (!reachable(button))
                continue;
            platform::ui::ImageButton* b = button;
            const std::string what = name;
            offer(what, weight, [this, b, what] { sharedButton(b, what); });
        }
        if (reachable(ui.SystemBack))
            offer("back", 2, [this] { click(w().ui.SystemBack); });
        return actions;
    }

    void enterFromTitle(platform::ui::ImageButton* button)
    {
        const bool toGallery = button == w().ui.CGImage;
        storyStep([button] { click(button); });
        if (toGallery && w().state.cgGalleryMode)
            ++coverage.galleryOpened;
    }

    void sharedButton(platform::ui::ImageButton* button, const std::string& what)
    {
        const bool movies = w().state.movieGalleryMode;
        const bool music = w().state.musicRoomMode;
        click(button);
        if (what == "play" && movies && w().MMControl1.isOpen())
            ++coverage.moviesPlayed;
        if (what == "play" && music && w().state.midiOpen)
            ++coverage.musicPlayed;
    }

    // ---- invariants ----

    bool failWith(const std::string& why)
    {
        if (fault.empty())
            fault = why;
        return false;
    }

    std::string file(const std::string& name) const { return readGameFile(folder.path(), name); }

    // The "#TRUE#"/"#FALSE#" or 0/1 flags of a record file, after its count line.
    std::vector<bool> readFlags(const std::string& name) const
    {
        std::vector<bool> flags;
        std::istringstream in(file(name));
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line))
            flags.push_back(line == "#TRUE#\r" || line == "1\r");
        return flags;
    }

    bool recordsWellFormed()
    {
        // The records written so far, in place on the disk.
        if (platform::WriteBehind* writes = w().gameFolder().writeBehind())
            writes->finish();
        const std::string settings = file("state.dat");
        const std::string cgRecords = file("cgmode.dat");
        const std::string endings = file("endlist.dat");
        if (!recordForm(settings, {}, {" 0 ", " 1 "}, 3))
            return failWith("state.dat is malformed: " + ::testing::PrintToString(settings));
        if (!recordForm(cgRecords, "6", {"#TRUE#", "#FALSE#"}, 6))
            return failWith("cgmode.dat is malformed: " + ::testing::PrintToString(cgRecords));
        if (!recordForm(endings, "4", {"0", "1"}, 4))
            return failWith("endlist.dat is malformed: " + ::testing::PrintToString(endings));

        // The records hold what the game holds in memory.
        const EngineState& s = w().state;
        const std::string settingsHeld = " " + std::to_string(s.seSetting) + " \r\n " +
                                         std::to_string(s.voiceSetting) + " \r\n " +
                                         std::to_string(s.bgmSetting) + " \r\n";
        if (settings != settingsHeld)
            return failWith("state.dat holds " + ::testing::PrintToString(settings) +
                            " but the settings are " + ::testing::PrintToString(settingsHeld));
        const std::vector<bool> cgSeen = readFlags("cgmode.dat");
        const std::vector<bool> endingFlags = readFlags("endlist.dat");
        for (long i = 1; i <= 6; ++i) {
            if (cgSeen[i - 1] != s.cgSeen[i])
                return failWith("cgmode.dat and memory differ on picture " + std::to_string(i));
        }
        for (long i = 1; i <= 4; ++i) {
            if (endingFlags[i - 1] != (s.endingFlags[i] == 1))
                return failWith("endlist.dat and memory differ on flag " + std::to_string(i));
        }

        // A picture seen or an ending reached stays so.
        for (std::size_t i = 0; i < cgSeen.size(); ++i) {
            if (cgSeenBefore[i] && !cgSeen[i])
                return failWith("picture " + std::to_string(i + 1) + " is no longer seen");
        }
        for (std::size_t i = 0; i < endingFlags.size(); ++i) {
            if (endingsBefore[i] && !endingFlags[i])
                return failWith("ending flag " + std::to_string(i + 1) + " was cleared");
        }
        cgSeenBefore = cgSeen;
        endingsBefore = endingFlags;
        for (int slot = 1; slot <= 6; ++slot) {
            const std::string name = "save" + std::to_string(slot) + ".dat";
            const bool exists = std::filesystem::exists(folder.path().toStdString() + "/" + name);
            const auto expected = slotContents.find(slot);
            if (expected == slotContents.end()) {
                if (exists)
                    return failWith(name + " exists though it was never saved");
                continue;
            }
            if (file(name) != expected->second)
                return failWith(name + " holds " + ::testing::PrintToString(file(name)) +
                                " instead of " + ::testing::PrintToString(expected->second));
        }
        // Every record is replaced through a temporary file beside it; none may stay.
        for (const auto& entry : std::filesystem::directory_iterator(folder.path().toStdString())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("."))
                return failWith("a temporary record file was left behind: " + name);
        }
        return true;
    }

    bool checkInvariants(long index)
    {
        if (!fault.empty())
            return false;
        if (!host.boxes.empty()) {
            const RecordingHost::Box& box = host.boxes.front();
            return failWith("a message box appeared: [" + box.caption.toStdString() + "] " +
                            box.text.toStdString());
        }
        if (host.programEnded())
            return failWith("the program ended");
        const EngineState& s = w().state;
        if (!s.openingRunning && !(s.titleMode || s.gameMode || s.loadScreenMode ||
                                   s.cgGalleryMode || s.musicRoomMode || s.sceneReplayMode ||
                                   s.movieGalleryMode))
            return failWith("no screen is laid out");
        if (s.titleMode && !titleSeen)
            ++coverage.titleVisits;
        titleSeen = s.titleMode;
        // Records are cheap to read but not free: every few events, and after every save or
        // change of setting.
        const bool wrote = settingsWritten || trail.back().find(" save") != std::string::npos;
        settingsWritten = false;
        if (wrote || index % 32 == 0)
            return recordsWellFormed();
        return true;
    }

public:
    bool finalRecordsCheck() { return recordsWellFormed(); }

private:
    std::mt19937_64 random;
    std::deque<std::string> trail;
    std::map<int, std::string> slotContents;
    std::vector<bool> cgSeenBefore;
    std::vector<bool> endingsBefore;
    long ticks = 0;
    bool settingsWritten = false;
    bool titleSeen = false;
};

TEST(Soak, TwentyThousandRandomEventsOnTheDemoKeepMemoryFlatAndRecordsSound)
{
    const auto seed = static_cast<std::uint64_t>(
        environmentNumber("VNPLAYER_SOAK_SEED", static_cast<long>(defaultSeed)));
    const long events = std::max(minimumEvents, environmentNumber("VNPLAYER_SOAK_EVENTS", 0));
    std::cout << "[ soak     ] seed " << seed << " (VNPLAYER_SOAK_SEED), " << events
              << " events" << std::endl;
    RecordProperty("seed", std::to_string(seed));

    const auto started = std::chrono::steady_clock::now();
    const double cpuAtStart = threadCpuSeconds();
    SoakPlayer player(seed);
    ASSERT_TRUE(player.fault.empty()) << player.fault;

    // The memory held at quiet moments: the least seen in a stretch after the warm-up and in
    // the last stretch of the run. Taking the least of a stretch skips a visit that happens
    // to fall while a queued picture or sound buffer is still on its way.
    constexpr std::size_t none = SIZE_MAX;
    std::size_t heapAfterWarmUp = none, rssAfterWarmUp = none;
    std::size_t heapAtEnd = none, rssAtEnd = none;
    const long lastStretch = events - 4000;
    long index = 0;
    bool healthy = true;
    // The run goes on past the last event, if need be, to the next quiet moment, so that the
    // end is measured like the start.
    for (; healthy && (index < events || (heapAtEnd == none && index < 2 * events)); ++index) {
        healthy = player.step(index);
        if (!healthy || !player.quiet())
            continue;
        if (index >= warmUpEvents && index < lastStretch && index < warmUpEvents + 4000) {
            heapAfterWarmUp = std::min(heapAfterWarmUp, liveHeapBytes());
            rssAfterWarmUp = std::min(rssAfterWarmUp, residentBytes());
        }
        if (index >= lastStretch) {
            heapAtEnd = std::min(heapAtEnd, liveHeapBytes());
            rssAtEnd = std::min(rssAtEnd, residentBytes());
        }
    }
    ASSERT_TRUE(healthy) << "seed " << seed << ", event " << index - 1 << ": " << player.fault
                         << "\nlast events:\n"
                         << player.trailText();
    EXPECT_GE(index, events);
    EXPECT_TRUE(player.finalRecordsCheck()) << player.fault;

    const Coverage& c = player.coverage;
    std::cout << "[ soak     ] " << index << " events: " << c.storiesFinished
              << " stories finished, answers " << c.answers[0] << "/" << c.answers[1] << ", "
              << c.savesWritten << " saves, " << c.loadsResumed << " loads resumed, "
              << c.loadsRefused << " refused, " << c.transitionsFinished << " transitions, "
              << c.titleVisits << " title visits, " << c.galleryOpened << " galleries, "
              << c.viewerOpened << " pictures viewed, " << c.replaysFinished << " replays, "
              << c.musicPlayed << " pieces played, " << c.moviesPlayed << " movies played"
              << std::endl;
    // The session went everywhere, more than once.
    EXPECT_GE(c.storiesFinished, 5);
    EXPECT_GE(c.answers[0], 5);
    EXPECT_GE(c.answers[1], 5);
    EXPECT_GE(c.savesWritten, 20);
    EXPECT_GE(c.loadsResumed, 10);
    EXPECT_GE(c.loadsRefused, 1);
    EXPECT_GE(c.transitionsFinished, 10);
    EXPECT_GE(c.galleryOpened, 3);
    EXPECT_GE(c.viewerOpened, 3);
    EXPECT_GE(c.replaysFinished, 3);
    EXPECT_GE(c.musicPlayed, 3);
    EXPECT_GE(c.moviesPlayed, 3);

    ASSERT_NE(heapAfterWarmUp, none) << "the title was never reached after the warm-up";
    ASSERT_NE(heapAtEnd, none) << "the title was never reached at the end";
    std::cout << "[ soak     ] live heap " << mebibytes(heapAfterWarmUp) << " MiB after warm-up, "
              << mebibytes(heapAtEnd) << " MiB at the end ("
              << signedMebibytes(heapAtEnd, heapAfterWarmUp) << " MiB); resident "
              << mebibytes(rssAfterWarmUp) << " MiB -> " << mebibytes(rssAtEnd) << " MiB ("
              << signedMebibytes(rssAtEnd, rssAfterWarmUp) << " MiB)" << std::endl;
    EXPECT_LT(heapAtEnd, heapAfterWarmUp + heapGrowthBound)
        << "the heap grew by " << signedMebibytes(heapAtEnd, heapAfterWarmUp) << " MiB";
    EXPECT_LT(rssAtEnd, rssAfterWarmUp + rssGrowthBound)
        << "the resident size grew by " << signedMebibytes(rssAtEnd, rssAfterWarmUp) << " MiB";

    // The close box ends the program cleanly, whatever was playing.
    player.closeWindow();
    EXPECT_TRUE(player.host.programEnded());
    EXPECT_TRUE(player.host.boxes.empty());

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "[ soak     ] " << seconds << " s, of which the test's thread ran "
              << threadCpuSeconds() - cpuAtStart << " s" << std::endl;
}

// The player sends commands to the MCI service for as long as it runs, and the service
// keeps a log of them: a long session must keep only the latest.
TEST(Soak, TheCommandLogOfALongSessionKeepsOnlyTheLatestCommands)
{
    QTemporaryDir folder;
    platform::Mixer mixer;
    const platform::GameFolder gameFolder(folder.path().toStdString());
    platform::MciService mci(gameFolder, mixer);
    auto command = [](std::size_t i) { return "status movie" + std::to_string(i) + " mode"; };
    const std::size_t sent = 3 * platform::MciService::logCapacity + 17;
    for (std::size_t i = 0; i < sent; ++i)
        mci.send(command(i));
    const std::vector<platform::LogEntry>& log = mci.log();
    ASSERT_LE(log.size(), platform::MciService::logCapacity);
    ASSERT_GE(log.size(), platform::MciService::logCapacity / 2);
    // The latest commands, oldest first, with none missing between them.
    const std::size_t first = sent - log.size();
    for (std::size_t i = 0; i < log.size(); ++i)
        ASSERT_EQ(log[i].command, command(first + i)) << i;
    EXPECT_EQ(log.back().reply.rfind("error", 0), 0u);
}

} // namespace
