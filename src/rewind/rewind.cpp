#include "rewind/rewind.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/errors.h"
#include "platform/files/write_behind.h"
#include "platform/text.h"
#include "shell/main_window.h"

namespace rewinding {

namespace {

constexpr std::string_view placeHeader = "vnplayer place 1\n";
// A game key ends in "-" and 16 hex digits of its scenario's hash.
constexpr std::size_t keyHashLength = 17;

// Whether the scenario still reads as it did where the snapshot stands.
bool fitsScenario(const StorySnapshot& s, const platform::GameFolder& folder)
{
    ScenarioFile scenario;
    try {
        scenario.open(folder, "datafile");
    } catch (const platform::GameError&) {
        return false;
    }
    if (!scenario.seek(s.offset))
        return false;
    return !s.page || lineHash(scenario.lineAt(s.page->key.offset)) == s.page->key.lineHash;
}

template <typename Strings>
std::size_t heapBytes(const Strings& strings)
{
    std::size_t bytes = 0;
    for (const std::string* text : strings)
        bytes += text->capacity() > 15 ? text->capacity() + 1 : 0;
    return bytes;
}

} // namespace

Rewind::Rewind(MainWindow& window, QMenu* menu, Options options)
    : window(window), options(std::move(options))
{
    if (this->options.writeBehind) {
        writer = std::make_unique<platform::WriteBehind>([](const std::string& message) {
            std::fprintf(stderr, "vnplayer: %s\n", message.c_str());
        });
    }
    readPlace();
    menu->addSeparator();
    backItem = menu->addAction(QStringLiteral("一つ前に戻る"));
    backItem->setShortcut(QKeySequence(Qt::Key_Backspace));
    // One press, one screen back: a held key does not run through the story backwards.
    backItem->setAutoRepeat(false);
    connect(backItem, &QAction::triggered, this, &Rewind::goBack);
    continueItem = menu->addAction(QStringLiteral("前回の続きから"));
    connect(continueItem, &QAction::triggered, this, &Rewind::continueStory);
    connect(menu, &QMenu::aboutToShow, this, &Rewind::updateMenu);
    updateMenu();
    window.storyWatch.add(*this);
    window.storyWatch.setGoBack([this](std::size_t screen) { return goBackTo(screen); });
}

Rewind::~Rewind()
{
    window.storyWatch.setGoBack(nullptr);
    window.storyWatch.remove(*this);
    if (writer)
        writer->finish();
}

// ---- the story's watch ----

void Rewind::storyBegun(bool replayed)
{
    kept.clear();
    replay = replayed;
    beginStage = window.ui.Picture1->canvas();
    updateMenu();
}

void Rewind::pageShown(const ShownPage& page)
{
    remember(page);
}

void Rewind::choiceShown(const QString&, const QString&)
{
    remember(std::nullopt);
}

// A screen set up again after it was shown (a load put back as it was saved) is kept as
// it is now.
void Rewind::screenChanged()
{
    if (kept.empty() || kept.back().screen != window.storyWatch.screen())
        return;
    const std::optional<ShownPage> page = kept.back().page;
    remember(page);
}

void Rewind::storyEnded()
{
    kept.clear();
    beginStage = QImage();
    updateMenu();
}

// Keeps the screen just shown, unless it is one being put back (it is kept already).
void Rewind::remember(const std::optional<ShownPage>& page)
{
    if (restoring)
        return;
    StorySnapshot snapshot = takeSnapshot(window, page);
    while (!kept.empty() && kept.back().screen >= snapshot.screen)
        kept.pop_back();
    kept.push_back(std::move(snapshot));
    if (kept.size() > keptScreens)
        kept.pop_front();
    keepPlace(kept.back());
    updateMenu();
}

// ---- going back ----

bool Rewind::storyOnScreen() const
{
    const EngineState& state = window.state;
    return window.storyWatch.storyRunning() && state.gameMode && !state.titleMode &&
           !state.loadScreenMode && (!state.loadingGame || state.sceneReplayMode);
}

// Where among the kept screens the story can go back to that screen now: an earlier one,
// with no wall on the way (the screen on show may be a wall itself).
std::optional<std::size_t> Rewind::backIndex(std::size_t screen) const
{
    if (!storyOnScreen() || kept.size() < 2)
        return std::nullopt;
    for (std::size_t i = kept.size() - 1; i-- > 0;) {
        if (!kept[i].wall.empty())
            return std::nullopt;
        if (kept[i].screen == screen)
            return i;
    }
    return std::nullopt;
}

bool Rewind::canGoBack() const
{
    return kept.size() >= 2 && backIndex(kept[kept.size() - 2].screen);
}

void Rewind::goBack()
{
    if (kept.size() >= 2)
        goBackTo(kept[kept.size() - 2].screen);
}

bool Rewind::goBackTo(std::size_t screen)
{
    const std::optional<std::size_t> target = backIndex(screen);
    if (!target)
        return false;
    kept.erase(kept.begin() + long(*target) + 1, kept.end());
    restore(kept.back(), beginStage);
    return true;
}

// A picture that can no longer be read leaves the story where it is, with a box that names
// it; the story's own operations then report any other fault as they always do.
void Rewind::restore(const StorySnapshot& snapshot, const QImage& stage)
{
    window.runHandler("rewind", [&] {
        restoring = true;
        try {
            restoreSnapshot(window, snapshot, stage);
        } catch (const platform::GameError& error) {
            restoring = false;
            window.host().messageBox(QString::fromStdString(error.what()),
                                     QStringLiteral("一つ前に戻る"),
                                     platform::MessageIcon::Exclamation);
            return;
        }
        restoring = false;
        keepPlace(snapshot);
    });
    updateMenu();
}

// ---- the place to continue from ----

std::filesystem::path Rewind::placeFile() const
{
    return options.placesFolder / (options.gameKey + ".txt");
}

// Only a screen that can be put back from its files alone is a place: not a replay's, not
// behind a wall, and not one whose stage is no picture file.
void Rewind::keepPlace(const StorySnapshot& snapshot)
{
    if (replay || !snapshot.wall.empty() || snapshot.setup.picture.empty() ||
        options.placesFolder.empty())
        return;
    placeKept = snapshot;
    scenarioChanged = false;
    const std::string bytes = std::string(placeHeader) + "key " + options.gameKey + "\n" +
                              formatSnapshot(snapshot);
    try {
        std::error_code error;
        std::filesystem::create_directories(options.placesFolder, error);
        if (writer)
            writer->replace(placeFile(), bytes, "");
        else
            platform::writeFileAtomically(placeFile(), bytes, "");
    } catch (const platform::GameError& error) {
        static bool said = false;
        if (!std::exchange(said, true))
            std::fprintf(stderr, "vnplayer: %s\n", error.what());
    }
}

// A file that cannot be read as a place of this game is ignored, with a line on standard
// error; a place kept under an older scenario of the same game (same folder name, another
// hash) is remembered only to say why the story cannot continue.
void Rewind::readPlace()
{
    if (options.placesFolder.empty())
        return;
    const std::optional<std::string> text = fileBytes(placeFile());
    if (!text) {
        const std::string name = options.gameKey.size() > keyHashLength
                                     ? options.gameKey.substr(0, options.gameKey.size() - keyHashLength)
                                     : std::string();
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(options.placesFolder, error)) {
            const std::string file = entry.path().filename().string();
            if (file.size() == name.size() + keyHashLength + 4 && file.starts_with(name + "-") &&
                file.ends_with(".txt"))
                scenarioChanged = true;
        }
        return;
    }
    const std::string keyLine = "key " + options.gameKey + "\n";
    std::optional<StorySnapshot> snapshot;
    if (text->starts_with(placeHeader) && text->substr(placeHeader.size()).starts_with(keyLine))
        snapshot = parseSnapshot(text->substr(placeHeader.size() + keyLine.size()));
    if (!snapshot) {
        std::fprintf(stderr, "vnplayer: %s\n",
                     platform::text(QT_TRANSLATE_NOOP("vnplayer", "The place to continue from, %1, "
                                                                  "is damaged and is ignored"),
                                    {placeFile().string()})
                         .c_str());
        return;
    }
    placeKept = std::move(snapshot);
}

bool Rewind::onTitle() const
{
    const EngineState& state = window.state;
    return state.titleMode && !state.openingRunning && !window.storyWatch.storyRunning();
}

bool Rewind::canContinue() const
{
    return onTitle() && (placeKept || scenarioChanged);
}

void Rewind::refuse(const QString& why, bool toStandardError)
{
    if (toStandardError)
        std::fprintf(stderr, "vnplayer: %s\n", why.toStdString().c_str());
    window.host().messageBox(why, QStringLiteral("前回の続きから"),
                             platform::MessageIcon::Exclamation);
}

void Rewind::continueStory()
{
    continueFrom(false);
}

void Rewind::continueFrom(bool fromCommandLine)
{
    if (!onTitle())
        return;
    if (!placeKept) {
        refuse(scenarioChanged
                   ? platform::qtext(QT_TRANSLATE_NOOP(
                         "vnplayer", "The story cannot continue where it stopped: the scenario "
                                     "(datafile) has changed since."))
                   : platform::qtext(QT_TRANSLATE_NOOP(
                         "vnplayer", "There is no place to continue from: no story of this "
                                     "game has been played yet.")),
               fromCommandLine);
        return;
    }
    if (!fitsScenario(*placeKept, window.gameFolder())) {
        refuse(platform::qtext(QT_TRANSLATE_NOOP(
                   "vnplayer", "The story cannot continue where it stopped: the scenario "
                               "(datafile) no longer reads as it did there.")),
               fromCommandLine);
        return;
    }
    const StorySnapshot place = *placeKept;
    window.runHandler("continue", [&] {
        window.beginStory(MainWindow::StoryKind::Load);
        window.switchScreen(&EngineState::gameMode);
        window.show();
        window.withScriptErrorStop([&] { window.OpenScenario(); });
    });
    kept.clear();
    kept.push_back(place);
    restore(place, QImage());
    window.storyPositioned();
    updateMenu();
}

void Rewind::continueWhenTitleShown()
{
    auto* wait = new QTimer(this);
    wait->setInterval(50);
    connect(wait, &QTimer::timeout, this, [this, wait] {
        if (!onTitle())
            return;
        wait->deleteLater();
        continueFrom(true);
    });
    wait->start();
}

// ---- the menu ----

void Rewind::updateMenu()
{
    backItem->setEnabled(canGoBack());
    continueItem->setEnabled(canContinue());
}

std::size_t Rewind::memoryBytes() const
{
    std::size_t bytes = 0;
    for (const StorySnapshot& s : kept) {
        bytes += sizeof s;
        const std::string* strings[] = {&s.fields.choiceLines[0], &s.fields.choiceLines[1], &s.fields.bgmName,
                                        &s.fields.seName,         &s.fields.mciCommand,     &s.fields.mciReply,
                                        &s.setup.picture,         &s.setup.music,           &s.setup.loopingSound,
                                        &s.wall};
        bytes += heapBytes(strings);
        for (const WidgetState& w : s.widgets)
            bytes += static_cast<std::size_t>(w.text.capacity()) * sizeof(QChar);
        if (s.page)
            bytes += static_cast<std::size_t>(s.page->text.capacity()) * sizeof(QChar);
    }
    return bytes;
}

} // namespace rewinding
