#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The seam between the story and the aids the player adds around it (reading aids, the
// text handed to other programs, screen readers). The story tells it what a reader sees:
// a story begun and ended, a page shown, a choice offered and answered. The aids listen;
// they act on the story only as a player does, by pressing its buttons. The one thing
// they may ask of it is to start no sound effect or voice while they skip pages.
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

// A page the read-on button waits on. `text` is the message as shown, its lines ended by
// CR LF; a stop with no new text (looping music started, a sound turned off) is a page
// with empty text and no key: the message shown before stays.
struct ShownPage {
    QString text;
    std::optional<PageKey> key;
};

class StoryWatcher {
public:
    virtual ~StoryWatcher() = default;
    // A new game, a load or a replay has begun.
    virtual void storyBegun(bool replay) { (void)replay; }
    virtual void pageShown(const ShownPage& page) { (void)page; }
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
};

class StoryWatch {
public:
    void add(StoryWatcher& watcher);
    void remove(StoryWatcher& watcher);

    // ---- told by the story ----
    void storyBegun(bool replay);
    void storyEnded();
    // The message buffer was emptied for a new page.
    void pageCleared() { firstLine.reset(); }
    // A text line was added to the page; the first one keys it.
    void lineRead(std::size_t offset, std::string_view line);
    void pageShown(const QString& text);
    void choiceShown(const QString& first, const QString& second);
    void choiceTaken(int index, const QString& answer);

    // ---- asked by the story ----
    // While pages are skipped, sound effects and voices are not started.
    bool skipping() const { return skippingPages; }
    void setSkipping(bool on) { skippingPages = on; }

    bool storyRunning() const { return running; }

private:
    template <typename Tell>
    void tell(Tell&& each)
    {
        // A watcher may stop watching while it is told (copy the list first).
        const std::vector<StoryWatcher*> now = watchers;
        for (StoryWatcher* watcher : now)
            each(*watcher);
    }

    std::vector<StoryWatcher*> watchers;
    std::optional<PageKey> firstLine;
    bool running = false;
    bool skippingPages = false;
};

// The 64-bit FNV-1a hash of a line's bytes.
std::uint64_t lineHash(std::string_view bytes);
