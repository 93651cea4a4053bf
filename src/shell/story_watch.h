#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sound/audio_source.h"

// The seam between the story and the aids the player adds around it (reading aids, the
// text handed to other programs, screen readers). The story tells it what a reader sees:
// a story begun and ended, a page shown, a choice offered and answered. The aids listen;
// they act on the story only as a player does, by pressing its buttons. The one thing
// they may ask of it is to mute the read-on a skip passes through: its sound effects and
// voices are held back, and start after all when the page it shows is where the skip stops.
//
// With no watcher listening, nothing of this changes what the story does.

// Where a page begins in the scenario: the byte offset of its first text line and a hash
// of that line's bytes, so that a page keeps its key while the file is unchanged, and a
// changed file cannot lend a page's key to different text.
struct PageKey {
    std::size_t offset = 0;
    std::uint64_t lineHash = 0;
    friend bool operator==(const PageKey&, const PageKey&) = default;
    friend auto operator<=>(const PageKey&, const PageKey&) = default;
};

// A new page the read-on button waits on: the message as the label shows it, its lines
// ended by CR LF, keyed by its first line. A stop with no new text (looping music started,
// a sound turned off) leaves the page before on screen and is no new page.
struct ShownPage {
    QString text;
    PageKey key;
    // A skip reads on past it: it is shown for a moment, not heard, handed out or announced.
    bool skippedOver = false;
};

// What the story's operations have set up on the stage and the speakers, as they were
// asked for: the picture the stage shows once any running transition has ended, the piece
// under MIDI1 and how it was started, and the wave sound that loops. Enough to set them up
// again through the same operations.
struct StorySetup {
    // The game path of the stage's picture; empty when the stage shows something drawn
    // that is no one picture file (a gallery page).
    std::string picture;
    // Whether the stage has changed since the story began.
    bool pictureSinceBegin = false;
    std::string music; // the script's name, empty when none plays
    bool musicLoops = false;
    std::string loopingSound; // the script's name, empty when none loops
    friend bool operator==(const StorySetup&, const StorySetup&) = default;
};

// The wave sound a muted read-on would have started, with the file it resolved to.
struct HeldSound {
    std::filesystem::path file;
    bool loop = false;
    platform::SoundKind kind = platform::SoundKind::Effects;
};

class StoryWatcher {
public:
    virtual ~StoryWatcher() = default;
    // A new game, a load or a replay has begun.
    virtual void storyBegun(bool replay) { (void)replay; }
    virtual void pageShown(const ShownPage& page) { (void)page; }
    // A skip has stopped on a page it had skipped over (Ctrl let go, the toggle turned off):
    // the page now stands as if read by hand.
    virtual void skipStoppedOn(const ShownPage& page) { (void)page; }
    // The reader has read on from the page shown last: it is being replaced.
    virtual void pageLeft() {}
    virtual void choiceShown(const QString& first, const QString& second)
    {
        (void)first;
        (void)second;
    }
    virtual void choiceTaken(int index, const QString& answer)
    {
        (void)index;
        (void)answer;
    }
    // The story has ended: the title, a new story, an error, the end of the program.
    virtual void storyEnded() {}
    // The story went back to its screen number `screen` (see StoryWatch::screen): what
    // was told from that screen on is undone, and the screen is told again at once, as a
    // page shown or a choice shown.
    virtual void storyRewound(std::size_t screen) { (void)screen; }
    // A load from slot `slot` (1 to 6) has been positioned: the story shows what the load
    // brought up (the loading picture and silence, unless the read-on from the save point
    // changed them).
    virtual void slotLoaded(int slot) { (void)slot; }
    // An aid has changed the screen on show through the story's operations (a load put
    // back as it was saved): a watcher that keeps the screen takes it again.
    virtual void screenChanged() {}
    // The CG gallery has drawn a page of its thumbnails (EngineState::cgPageFirst on).
    virtual void galleryPageShown() {}
};

class StoryWatch {
public:
    void add(StoryWatcher& watcher);
    void remove(StoryWatcher& watcher);

    // ---- told by the story ----
    void storyBegun(bool replay);
    void storyEnded();
    // The message buffer was emptied: the next line read begins a new page. The label
    // keeps showing the page before until then.
    void pageCleared();
    // A text line was added to the message; the first of a page keys it.
    void lineRead(std::size_t offset, std::string_view line);
    // Reading has stopped with the label showing `text`: a new page when lines were read
    // since the last one.
    void pageShown(const QString& text);
    void choiceShown(const QString& first, const QString& second);
    void choiceTaken(int index, const QString& answer);
    void slotLoaded(int slot);
    void galleryPageShown();

    // ---- asked by the story ----
    // While a read-on is muted, the story starts no sound effect or voice: it hands the
    // sound it would have started to holdSound (none: the sound was stopped), and the
    // watch starts it through the story's starter if the skip stops on the page the
    // read-on shows.
    bool readOnMuted() const { return muted; }
    void holdSound(std::optional<HeldSound> sound) { held = std::move(sound); }
    void setSoundStarter(std::function<void(const HeldSound&)> start)
    {
        startSound = std::move(start);
    }

    // ---- asked by the aids that skip ----
    // Mutes the read-on about to be pressed (a sound held from the page before that does
    // not loop is dropped: that page has been left), or ends the mute after it.
    void muteReadOn(bool on);
    // Whether a skip stops at a page, asked as the page is shown during a muted read-on.
    void setSkipStop(std::function<bool(const PageKey&)> stops) { skipStops = std::move(stops); }
    // Skipping has stopped between read-ons: the held sound starts, and a page on screen
    // that was skipped over now stands, as the watchers are told.
    void skipEnded();

    bool storyRunning() const { return running; }

    // ---- the screens of a story ----
    // The number of the screen on show: each page shown and each choice shown since the
    // story began is a screen, counted from 1 (0 before the first).
    std::size_t screen() const { return screens; }
    // A screen put back by going back: the count goes back to it, the aids are told
    // (storyRewound), then the page or the choice is told as shown.
    void screenRestored(std::size_t number, const std::optional<ShownPage>& page,
                        const QString& first, const QString& second);
    // Going back to an earlier screen, offered by whoever can (the rewinder); false when
    // that screen cannot be put back.
    void setGoBack(std::function<bool(std::size_t)> back) { goBack = std::move(back); }
    bool goBackTo(std::size_t number) { return goBack && goBack(number); }
    // Told by the aid that changed the screen on show (see StoryWatcher::screenChanged).
    void screenChanged();

    // ---- told by the stage and sound operations ----
    void stageShows(std::string gamePath);
    void musicStarted(std::string name, bool loops);
    void musicStopped();
    void waveStarted(std::string name, bool loops);
    void waveStopped();
    const StorySetup& setup() const { return current; }
    // What a screen put back has set up (its picture is set without a stage operation).
    void restoreSetup(StorySetup setup) { current = std::move(setup); }

    // ---- shared by the aids ----
    // Whether the page is being read aloud; auto-read waits for it.
    void setReadingAloud(std::function<bool()> now) { aloud = std::move(now); }
    bool readingAloud() const { return aloud && aloud(); }

private:
    void releaseHeldSound();
    template <typename Tell>
    void tell(Tell&& each)
    {
        // A watcher may stop watching while it is told (copy the list first).
        const std::vector<StoryWatcher*> now = watchers;
        for (StoryWatcher* watcher : now)
            each(*watcher);
    }

    std::vector<StoryWatcher*> watchers;
    PageKey firstLine;
    bool newPage = true;
    bool linesRead = false;
    bool pageOnScreen = false;
    bool running = false;
    bool muted = false;
    std::size_t screens = 0;
    StorySetup current;
    std::function<bool(std::size_t)> goBack;
    std::optional<ShownPage> skippedPage; // on screen, skipped over
    std::optional<HeldSound> held;
    std::function<void(const HeldSound&)> startSound;
    std::function<bool(const PageKey&)> skipStops;
    std::function<bool()> aloud;
};

// A page as the label shows it (lines ended by CR LF) as plain text: its lines joined by
// line feeds, without a line end after the last.
QString plainPage(const QString& shown);

// The 64-bit FNV-1a hash of a line's bytes.
std::uint64_t lineHash(std::string_view bytes);
