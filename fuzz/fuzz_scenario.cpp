// The scenario engine, headless: a main window on a small game folder whose scenario file
// comes from the input, driven by a sequence of player actions that comes from the input
// too.
//
// Input: the scenario bytes, then the pair 0x00 0xFF, then one byte per action. Without
// the pair the whole input is the scenario and a fixed run of actions reads it (a new game,
// then clicks, answering the first choice). Each action byte picks, by its low three bits:
//   0 a click on the read-on button      4 load slot k
//   1 answer 0                           5 Timer1 ticks (transitions), 1 to 32 of them
//   2 answer 1                           6 a new game
//   3 save to slot k (k = 1..6)          7 a sound setting switched on or off
// The higher bits give k, the tick count or the setting. A click reaches a button only
// while the button is shown and enabled, and a tick reaches Timer1 only while it runs, as
// with a real mouse and clock; a click on the read-on button waits for a running
// transition to end. Everything goes through the window's handler guard.
//
// The end of the program (a fatal report, the script's error stop, the end menu) is an
// expected outcome: no more actions are fed after it. Whatever happened, every record file
// the game wrote must read back the way the game reads it.
//
// One window serves the whole process: before each input the game folder's files are put
// back and the window is restarted (MainWindow::restart: the state a new start-up gives),
// so an input costs what its script and actions cost. Every eighth input is run a second
// time from the restart, and must leave the same records and the same screen: the restart
// leaves nothing of the run before it.

#include <QApplication>
#include <QBuffer>
#include <QImage>

#include <array>
#include <fstream>
#include <iterator>

#include "fuzz_support.h"
#include "platform/files/game_folder.h"
#include "platform/files/record_file.h"
#include "platform/mci/midi_bytes.h"
#include "platform/sound/wave_bytes.h"
#include "shell/main_window.h"
#include "support/recording_host.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t maxScenarioBytes = 64 * 1024;
constexpr std::size_t maxActions = 64;
constexpr std::string_view actionMark("\x00\xFF", 2);

// ---- the game folder ----

std::string pngBytes(int width, int height, QRgb colour)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes.toStdString();
}

// The pictures start-up, the opening, the title menu and loading show; story pictures of
// a few sizes, and one that does not decode; music, a sound effect and a voice.
//
// The start-up and title pictures are small: every input shows them, and under
// AddressSanitizer a picture the size of the stage costs fresh pages each time (its
// allocator maps every large block anew), which made up most of an input's time. The
// story's pictures keep the stage's size, a smaller and a larger one.
void writeFixedFiles(const fs::path& root)
{
    const std::string screen = pngBytes(64, 48, 0xFF204060);
    for (const char* name : {"題字.jpg", "お断り.bmp", "題名.jpg", "nowload.jpg"})
        fuzz::writeFile(root / "data" / name, screen);
    for (const char* name : {"NewGame.bmp", "loadGame.bmp", "cgagain.bmp", "sceneagain.bmp",
                             "music.bmp", "anime.bmp", "End.bmp", "hatena.bmp", "load1.bmp",
                             "load2.bmp", "load3.bmp", "load4.bmp", "load5.bmp", "load6.bmp",
                             "back.bmp"})
        fuzz::writeFile(root / "data" / name, pngBytes(211, 26, 0xFF808080));
    fuzz::writeFile(root / "data" / "001.jpg", pngBytes(640, 480, 0xFFC03030));
    fuzz::writeFile(root / "data" / "002.jpg", pngBytes(3, 2, 0xFF30C030));
    fuzz::writeFile(root / "data" / "003.jpg", pngBytes(700, 500, 0xFF3030C0));
    fuzz::writeFile(root / "data" / "004.jpg", "\xFF\xD8\xFF not a picture");
    const std::string piece = miditest::pianoPiece(2);
    fuzz::writeFile(root / "midi" / "トキワのテーマ.mid", piece);
    fuzz::writeFile(root / "midi" / "01.mid", piece);
    fuzz::writeFile(root / "se" / "chime.wav", wavetest::constantWave(64, 1000));
    fuzz::writeFile(root / "voice" / "v001.wav", wavetest::constantWave(64, -1000));
}

const std::vector<std::string> fixedFolders = {"data", "midi", "se", "voice"};

// The folder with the fixed files made once; per input only the top-level files change.
const fuzz::ScratchFolder& gameFolder()
{
    static const fuzz::ScratchFolder folder("fuzz_scenario");
    static const bool filled = (writeFixedFiles(folder.path()), true);
    (void)filled;
    return folder;
}

void prepareGame(std::string_view scenario)
{
    const fuzz::ScratchFolder& folder = gameFolder();
    folder.clearExcept(fixedFolders);
    const fs::path root = folder.path();
    fuzz::writeFile(root / "datafile", scenario.substr(0, maxScenarioBytes));
    fuzz::writeFile(root / "state.dat", " 1 \r\n 1 \r\n 1 \r\n");
    fuzz::writeFile(root / "cgmode.dat", "6\r\n#FALSE#\r\n#TRUE#\r\n#FALSE#\r\n#FALSE#\r\n"
                                         "#FALSE#\r\n#FALSE#\r\n");
    fuzz::writeFile(root / "endlist.dat", "4\r\n1\r\n0\r\n1\r\n0\r\n");
}

// ---- the actions ----

struct Game {
    RecordingHost host;
    MainWindow window;

    Game()
        : window(WindowServices{.host = host,
                                .folder = platform::GameFolder(gameFolder().path()),
                                .manualClock = true})
    {
    }

    void run(const char* name, const std::function<void()>& handler)
    {
        window.runHandler(name, handler);
    }
};

// The window of the process, made at the first input. It lives as long as the process and
// is never destroyed, nor is the application under it: at the exit the toolkit's own
// statics may already be gone.
Game& theGame()
{
    static Game* game = new Game;
    return *game;
}

bool clickable(const QWidget* widget)
{
    return !widget->isHidden() && widget->isEnabled();
}

void tickTimer1(Game& g, int ticks)
{
    for (int i = 0; i < ticks && !g.host.programEnded(); ++i) {
        if (g.window.ui.Timer1->enabled())
            g.run("Timer1_Timer", [&] { g.window.Timer1_Timer(); });
    }
}

// The read-on button is disabled while a transition runs. A player who clicks it waits for
// the transition to end first, as the clock runs it (the longest takes 48 ticks).
void clickReadOn(Game& g)
{
    if (!g.window.ui.imgAhead->isEnabled() && g.window.state.transitionKind != 0)
        tickTimer1(g, 48);
    if (clickable(g.window.ui.imgAhead))
        g.run("imgAhead_Click", [&] { g.window.imgAhead_Click(); });
}

void answer(Game& g, int index)
{
    if (clickable(g.window.ui.imgSel[index]))
        g.run("imgSel_Click", [&] { g.window.imgSel_Click(index); });
}

void switchSound(Game& g, int which)
{
    using Handler = void (MainWindow::*)();
    static constexpr Handler handlers[] = {
        &MainWindow::SEOn_Click,    &MainWindow::SEOff_Click, &MainWindow::VoiceOn_Click,
        &MainWindow::VoiceOff_Click, &MainWindow::BgmOn_Click, &MainWindow::BgmOff_Click};
    const Handler handler = handlers[which % std::size(handlers)];
    g.run("sound setting", [&] { (g.window.*handler)(); });
}

void act(Game& g, std::uint8_t action)
{
    const int high = action >> 3;
    const int slot = 1 + high % 6;
    switch (action & 7) {
    case 0: clickReadOn(g); break;
    case 1: answer(g, 0); break;
    case 2: answer(g, 1); break;
    case 3: g.run("save_Click", [&] { g.window.SaveSlot(slot); }); break;
    case 4: g.run("load_Click", [&] { g.window.LoadSlot(slot); }); break;
    case 5: tickTimer1(g, 1 + high); break;
    case 6: g.run("NewGame_Click", [&] { g.window.NewGame_Click(); }); break;
    case 7: switchSound(g, high); break;
    }
}

// A new game, then clicks, answering each choice with its first answer.
std::string defaultActions()
{
    std::string actions = "\x06";
    for (int i = 0; i < 20; ++i)
        actions += std::string("\x00\x00\x01", 3);
    return actions;
}

// ---- the records ----

void readRecord(const platform::GameFolder& folder, std::string_view name,
                const std::function<void(platform::RecordReader&)>& read)
{
    std::error_code error;
    if (!fs::exists(folder.root() / name.substr(1), error))
        return;
    try {
        platform::RecordReader reader(folder, name);
        read(reader);
    } catch (const platform::GameError& e) {
        std::fprintf(stderr, "fuzz: %s\n", e.what());
        fuzz::broken("the game wrote a record it cannot read back");
    }
}

void readCounted(platform::RecordReader& r, std::int64_t maxCount, bool flags)
{
    const std::int64_t count = r.readNumber(flags ? INT16_MIN : 0, maxCount);
    for (std::int64_t i = 1; i <= count; ++i)
        flags ? void(r.readBool()) : void(r.readNumber(0, 255));
}

void checkRecords()
{
    const platform::GameFolder folder(gameFolder().path());
    readRecord(folder, "\\state.dat", [](platform::RecordReader& r) {
        for (int i = 0; i < 3; ++i)
            r.readNumber(0, 255);
    });
    readRecord(folder, "\\cgmode.dat", [](auto& r) { readCounted(r, 999, true); });
    readRecord(folder, "\\endlist.dat", [](auto& r) { readCounted(r, 4, false); });
    for (int k = 1; k <= 6; ++k) {
        readRecord(folder, MainWindow::slotFileName(k),
                   [](platform::RecordReader& r) { r.readNumber(INT16_MIN, INT16_MAX); });
    }
}

// What a run leaves: every record file's bytes, the screen it ends on, whether the program
// ended.
struct Outcome {
    std::vector<std::string> records;
    std::array<bool, 7> screen{};
    bool ended = false;
    bool operator==(const Outcome&) const = default;
};

Outcome outcomeOf(Game& g)
{
    Outcome outcome;
    const fs::path root = gameFolder().path();
    for (const char* name : {"state.dat", "cgmode.dat", "endlist.dat", "save1.dat", "save2.dat",
                             "save3.dat", "save4.dat", "save5.dat", "save6.dat"}) {
        std::ifstream in(root / name, std::ios::binary);
        outcome.records.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const EngineState& s = g.window.state;
    outcome.screen = {s.titleMode,   s.gameMode,       s.loadScreenMode,  s.cgGalleryMode,
                      s.musicRoomMode, s.sceneReplayMode, s.movieGalleryMode};
    outcome.ended = g.host.programEnded();
    return outcome;
}

Outcome play(std::string_view scenario, const std::string& actions)
{
    prepareGame(scenario);
    Game& g = theGame();
    g.host.beginAgain();
    g.host.boxes.clear();
    g.host.beeps = 0;
    g.window.restart();
    g.run("Form_Load", [&] { g.window.Form_Load(); });
    for (std::size_t i = 0; i < actions.size() && i < maxActions; ++i) {
        if (g.host.programEnded())
            break;
        act(g, static_cast<std::uint8_t>(actions[i]));
    }
    // Whatever the widgets queued for themselves (deletions, repaints) goes now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    checkRecords();
    return outcomeOf(g);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    gameFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InputReader input(data, size);
    const bool withActions = input.holds(actionMark);
    const std::string_view scenario = input.upTo(actionMark);
    const std::string actions = withActions ? std::string(input.remaining()) : defaultActions();
    const Outcome first = play(scenario, actions);
    static unsigned inputs = 0;
    if (inputs++ % 8 == 0)
        fuzz::require(play(scenario, actions) == first,
                      "the same input from a restart leaves the same records and screen");
    return 0;
}
