#pragma once

#include <QImage>
#include <QObject>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "rewind/story_snapshot.h"
#include "shell/story_watch.h"

class MainWindow;
class QAction;
class QMenu;

namespace platform {
class WriteBehind;
}

namespace rewinding {

// Going back in the story and picking it up where the player stopped. The story's watch
// tells it each screen (a page or a choice) as it is shown; it keeps a snapshot of each,
// and puts one back through the game's own operations (restoreSnapshot). Its items go in
// the "表示" menu:
//
//   一つ前に戻る    Backspace: the screen before, as it was shown; reading on runs the
//                  script again from there. Back to the start of the story (a new game, a
//                  load, a replay) or keptScreens screens. A screen that cannot be put back
//                  as it was (a movie on the stage) is a wall: going back stops after it.
//   前回の続きから  on the title: the last screen shown of a story (not a replay), kept in
//                  the place file whenever one is shown, put back as going back would.
//
// Used nowhere, it changes nothing: it only looks at the story until asked.
class Rewind : public QObject, public StoryWatcher {
    Q_OBJECT
public:
    struct Options {
        // The place to continue from, of this game: <folder>/<game key>.txt.
        std::filesystem::path placesFolder;
        std::string gameKey;
        // The player flushes the place file to the disk on a worker thread; tests write it
        // directly.
        bool writeBehind = true;
    };
    static constexpr std::size_t keptScreens = 500;

    Rewind(MainWindow& window, QMenu* menu, Options options);
    ~Rewind() override;

    bool canGoBack() const;
    // One screen back; nothing when there is none.
    void goBack();
    // Back to a screen of the story kept here; false when it is not (or past a wall).
    bool goBackTo(std::size_t screen);

    // Whether the title offers to continue: a place is kept, or one was kept for this game
    // before its scenario changed (continuing then says so).
    bool canContinue() const;
    // From the title: the kept place put back. Refused with a message box naming why when
    // there is none or the scenario has changed; the title stays.
    void continueStory();
    // Continues once the opening has brought the title up (the command line's --continue);
    // a refusal is also said on standard error.
    void continueWhenTitleShown();

    const std::deque<StorySnapshot>& screens() const { return kept; }
    const std::optional<StorySnapshot>& place() const { return placeKept; }
    // The bytes the kept screens hold, strings included.
    std::size_t memoryBytes() const;

    // ---- the story's watch ----
    void storyBegun(bool replay) override;
    void pageShown(const ShownPage& page) override;
    void choiceShown(const QString& first, const QString& second) override;
    void storyEnded() override;
    void screenChanged() override;

private:
    void remember(const std::optional<ShownPage>& page);
    std::optional<std::size_t> backIndex(std::size_t screen) const;
    void restore(const StorySnapshot& snapshot, const QImage& beginStage);
    void keepPlace(const StorySnapshot& snapshot);
    void readPlace();
    void continueFrom(bool fromCommandLine);
    void refuse(const QString& why, bool toStandardError);
    bool onTitle() const;
    bool storyOnScreen() const;
    void updateMenu();
    std::filesystem::path placeFile() const;

    MainWindow& window;
    Options options;
    std::deque<StorySnapshot> kept;
    // The stage as the story began, for the screens that still show it.
    QImage beginStage;
    bool replay = false;
    bool restoring = false;
    std::optional<StorySnapshot> placeKept;
    // The place kept for this game was kept under an older scenario.
    bool scenarioChanged = false;
    std::unique_ptr<platform::WriteBehind> writer;
    QAction* backItem = nullptr;
    QAction* continueItem = nullptr;
};

} // namespace rewinding
