#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/errors.h"
#include "platform/files/game_folder.h"
#include "platform/media/multimedia_control.h"
#include "platform/ui/host.h"
#include "script/scenario_file.h"
#include "shell/engine_state.h"
#include "shell/story_watch.h"
#include "shell/widget_snapshot.h"
#include "shell/widget_set.h"

class QDialog;
struct PlatformServices;
namespace platform {
class MciService;
class Mixer;
class WavePlayer;
} // namespace platform

// What the window is given from outside: the desktop services and the game folder. Every
// switch is off unless named, so a window is made with designated initialisers that say what
// it turns on: WindowServices{.host = host, .folder = folder, .manualClock = true}.
struct WindowServices {
    platform::Host& host;
    platform::GameFolder folder;
    // Tests drive the timers by calling their tick handlers; the window's timers then never
    // tick by themselves.
    bool manualClock = false;
    // The player opens the sound device, and converts wave sounds on a worker thread; tests
    // render the mixer by hand instead, and convert on the spot.
    bool openSoundDevice = false;
    // The player flushes its record files to the disk on a worker thread, so that no page
    // waits for the disk; tests read the files back at once and write them directly.
    bool writeRecordsBehind = false;
    // The General MIDI soundfonts to try, best first; empty for the system's usual ones.
    std::vector<std::filesystem::path> soundfonts = {};
};

// The game's one window, frmMain: the engine state, the widgets, and the handlers and
// operations of the game, grouped by subsystem and defined in the folder of the subsystem
// they belong to. Every event enters through one guard (runHandler), so no exception
// reaches the event loop.
class MainWindow : public QMainWindow {
    Q_OBJECT

    // First, so that they go last: the game folder, the host, and the desktop services
    // (record writer, mixer, MCI service, wave player, sound device) that everything below
    // uses.
    WindowServices services;
    std::unique_ptr<PlatformServices> platformServices;

public:
    explicit MainWindow(WindowServices services);
    ~MainWindow() override;

    EngineState state;
    WidgetSet ui;
    platform::MultimediaControl MMControl1;

    // ---- Shell: start-up, settings, shutdown, version dialog ----
    void Form_Load();
    void Form_Unload();
    void EndMenu_Click();
    void SEOn_Click();
    void SEOff_Click();
    void VoiceOn_Click();
    void VoiceOff_Click();
    void BgmOn_Click();
    void BgmOff_Click();
    void VerData_Click();
    // Back to the state a new start-up gives, in the same window (see restart.cpp).
    void restart();

    // ---- The life of a story ----
    // A story is begun by a new game (from the title or the menu), a load or a replay, and
    // ended by the end command, the end of a replayed scene, a new story, and every way
    // out of the program. A new game or a load is never a replay; a load and a replay are
    // "being positioned" (answers are ignored) until the load has found its save point or
    // the replayed scene has ended.
    enum class StoryKind { NewGame, Load, Replay };
    void beginStory(StoryKind kind);
    void storyPositioned();
    void endStory();
    // The open scenario file; state.scriptFile holds its file number while it is open.
    ScenarioFile scenario;
    // What the aids around the game are told of the story (pages, choices, its beginning
    // and end).
    StoryWatch storyWatch;

    // ---- Scenario engine ----
    // Whether reading goes on after a command, or the page stays until the next click.
    enum class Flow { ReadOn, Stop };

    void NewGame_Click();
    // The new game shared by the menu and the title: the read-on button, the sound
    // stopped, the scenario opened and its first page read.
    void startNewGame();
    void imgAhead_Click();
    void imgAhead_MouseMove();
    void OpenScenario();
    void ReadFirstPage();
    Flow RunCommand(const std::string& commandText);
    void JumpToLabel(const std::string& label);
    // Moves the reader to the line after the label; false when there is none.
    bool SeekLabel(const std::string& label);
    // Called when a jump inside a run of reading has found its label. Reading depends on
    // nothing but the place in the script and whether a movie repeats, so reaching the same
    // label twice in one run with the same repeat state means the run would never end: that
    // is an error of the script, reported like any other.
    void noteLabelReached(const std::string& label);
    void ShowChoices();
    void imgSel_Click(int index);
    void imgSel_MouseMove(int index);
    void lblSel_Click(int index);
    void lblSel_MouseMove(int index);
    void Finish(const std::string& argument);
    void SaveDeal(const std::string& argument);
    // Returns false when the marker ended the replay and the title menu took over.
    bool Check(const std::string& argument);
    void ReadSceneList();

    // ---- Stage ----
    static std::string PictureFileName(const std::string& text);
    void CGLoad(const std::string& argument);
    // Loads a picture file onto the stage and shows it at once (told to the story's watch).
    void showStagePicture(const std::string& gamePath);
    void SaveCGRecords();
    void EffectA(const std::string& argument);
    void EffectB(const std::string& argument);
    void EffectC(const std::string& argument);
    void AVILoad(const std::string& argument);
    void PlayMovieFile(const std::string& path);
    void Timer1_Timer();
    void Timer3_Timer();

    // ---- Audio ----
    std::string SendMciCommand(const std::string& command);
    // Sends state.mciCommand as it stands and keeps the reply in state.mciReply.
    void sendSharedMciCommand();
    void StopAllSound();
    void StopMidi();
    void StopWave();
    // Returns at once; the music poll keeps the piece looping from the event loop.
    void PlayMidiLooped(const std::string& path);
    // The music poll: restarts MIDI1 from its beginning when its mode reads stopped, while
    // looping music has been started. Run from the event loop each time a piece ends.
    void KeepBgmLooping();
    // Whether looping music has been started during the event being handled. The game's
    // own poll never returned to the handler that started it, so such a handler does
    // nothing more.
    bool musicPollTookOver() const { return pollTookOver; }
    void SoundBGM(const std::string& argument);
    void SoundBGMLoop(const std::string& argument);
    // A wave sound: an effect, or a voice (its level is the player's voice level).
    void SoundSE(const std::string& argument,
                 platform::SoundKind kind = platform::SoundKind::Effects);
    void SoundSELoop(const std::string& argument);
    // Starts the sound a read-on muted by a skip held back, once the skip stops on its page.
    void startHeldSound(const HeldSound& sound);

    // ---- Save and load ----
    static std::string slotFileName(int slot);
    // The save point a slot holds, or nothing when its file is missing, unreadable or holds
    // no number that fits a save point.
    std::optional<std::int16_t> readSlot(int slot) const;
    void SaveSlot(int slot);
    void LoadSlot(int slot);
    void LoadPart();
    // The picture a load and a replay show while they read up to their place.
    static constexpr const char* loadingPicture = "\\data\\nowload.jpg";
    void showLoadingPicture();
    void save1_Click();
    void save2_Click();
    void save3_Click();
    void save4_Click();
    void save5_Click();
    void save6_Click();
    void load1_Click();
    void load2_Click();
    void load3_Click();
    void load4_Click();
    void load5_Click();
    void load6_Click();

    // ---- Front end ----
    void ModeSelect();
    // Clears the screen-mode flags of the title, the game, the load screen and the three
    // extras lists, sets the given one and lays the screen out. The movie gallery's flag is
    // left alone, as every screen change but the extras' Back leaves it.
    void switchScreen(bool EngineState::*screen);
    void ReadEndList();
    void Timer2_Timer();
    void NewGameImage_Click();
    void LoadGameImage_Click();
    void EndImage_Click();

    // ---- Extras ----
    static std::string ThumbnailFileName(int n);
    void ReadCGRecords();
    void DrawCGPage(bool clearFirst);
    void CGView();
    void Picture1_Click();
    void Picture1_MouseMove(Qt::MouseButtons button, Qt::KeyboardModifiers shift, QPointF pos);
    void CGImage_Click();
    void CGBack_Click();
    void CGGo_Click();
    void SystemBack_Click();
    void SceneImage_Click();
    void MusicImage_Click();
    void MusicBack_Click();
    void MusicGo_Click();
    void MusicPlay_Click();
    void MusicStop_Click();
    void AnimeImage_Click();

    // ---- Errors ----
    // Runs one event's handler: refuses once the program has decided to end, and turns any
    // error that escapes the handler into the standard error report and the end of the
    // program (exit status 1).
    void runHandler(const char* name, const std::function<void()>& handler);

    // The script reader's error stop: the "ファイルエラー" box, the scenario file closed,
    // the program ended (exit status 1). Every operation that reads the scenario file runs
    // its body through withScriptErrorStop.
    [[noreturn]] void StopOnScriptError(const platform::GameError& error);
    template <typename Body>
    void withScriptErrorStop(Body&& body)
    {
        ++scriptReading;
        try {
            body();
        } catch (const platform::GameError& error) {
            --scriptReading;
            StopOnScriptError(error);
        } catch (...) {
            --scriptReading;
            throw;
        }
        --scriptReading;
    }
    // Whether the script reader's error stop is armed: an error now comes from reading
    // the scenario, or from a command it passed on.
    bool scriptErrorStopArmed() const { return scriptReading > 0; }

    // ---- What the game runs on ----
    platform::Host& host() { return services.host; }
    const platform::GameFolder& gameFolder() const { return services.folder; }
    platform::GameFolder& gameFolder() { return services.folder; }
    platform::Mixer& mixer();
    platform::MciService& mci();
    platform::WavePlayer& wavePlayer();
    // Called with the handler's name each time an event enters a handler; tests use it to
    // see that every widget and menu item reaches its handler.
    std::function<void(const char*)> handlerEntered;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // How many reading operations of the script are running.
    int scriptReading = 0;
    // The program has decided to end: no handler runs any more.
    bool ending = false;
    // Looping music has been started during the event being handled.
    bool pollTookOver = false;
    // The labels reached by jumps since the read-on step was last entered from outside.
    std::set<std::pair<std::size_t, bool>> labelsReached;
    QPointer<QDialog> frmAbout;
    // The widgets, menu items and timers as the window was built, for restart().
    WidgetSnapshot built;
};
