#pragma once

#include <QImage>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "shell/story_watch.h"

class MainWindow;

namespace rewinding {

// What the story changes of the engine state, by the engine state's own names. The records
// the game only adds to (seen pictures, completion flags) and the sound settings are not
// here: going back never takes them back.
struct StoryFields {
    std::int16_t savePoint = 0;
    std::array<std::string, 2> choiceLines{};
    std::uint8_t replayMarker = 0;
    std::int16_t replayIndex = 0;
    std::uint8_t transitionKind = 0;
    std::uint8_t transitionStep = 0;
    bool midiOpen = false;
    std::string bgmName;
    std::string seName;
    std::string mciCommand;
    std::string mciReply;
    double bgmLength = 0;
    std::int32_t apiResult = 0;
    bool titleMode = false;
    bool gameMode = false;
    bool loadScreenMode = false;
    bool cgGalleryMode = false;
    bool musicRoomMode = false;
    bool sceneReplayMode = false;
    bool movieGalleryMode = false;
    std::int16_t listIndex = 0;
    friend bool operator==(const StoryFields&, const StoryFields&) = default;
};

// Calls visit(name, a.field, b.field) for each story field of two records that have them
// (the engine state and StoryFields), so that copying, writing and reading them name
// every field once.
template <typename A, typename B, typename Visit>
void eachStoryField(A& a, B& b, Visit&& visit)
{
    visit("savePoint", a.savePoint, b.savePoint);
    visit("choiceLine0", a.choiceLines[0], b.choiceLines[0]);
    visit("choiceLine1", a.choiceLines[1], b.choiceLines[1]);
    visit("replayMarker", a.replayMarker, b.replayMarker);
    visit("replayIndex", a.replayIndex, b.replayIndex);
    visit("transitionKind", a.transitionKind, b.transitionKind);
    visit("transitionStep", a.transitionStep, b.transitionStep);
    visit("midiOpen", a.midiOpen, b.midiOpen);
    visit("bgmName", a.bgmName, b.bgmName);
    visit("seName", a.seName, b.seName);
    visit("mciCommand", a.mciCommand, b.mciCommand);
    visit("mciReply", a.mciReply, b.mciReply);
    visit("bgmLength", a.bgmLength, b.bgmLength);
    visit("apiResult", a.apiResult, b.apiResult);
    visit("titleMode", a.titleMode, b.titleMode);
    visit("gameMode", a.gameMode, b.gameMode);
    visit("loadScreenMode", a.loadScreenMode, b.loadScreenMode);
    visit("cgGalleryMode", a.cgGalleryMode, b.cgGalleryMode);
    visit("musicRoomMode", a.musicRoomMode, b.musicRoomMode);
    visit("sceneReplayMode", a.sceneReplayMode, b.sceneReplayMode);
    visit("movieGalleryMode", a.movieGalleryMode, b.movieGalleryMode);
    visit("listIndex", a.listIndex, b.listIndex);
}

// Whether one of the story's widgets is shown and usable, and its caption or text.
struct WidgetState {
    bool hidden = false;
    bool enabled = true;
    QString text;
    friend bool operator==(const WidgetState&, const WidgetState&) = default;
};

// The story's widgets, in this order: the message label, the message buffer, the read-on
// button, the two answer icons and the two answer labels.
inline constexpr std::size_t storyWidgetCount = 7;

// One screen of a story (a page or a choice), as state: enough to put it back exactly as it
// was shown and to read on from it as then. The stage is the name of a picture file, not
// its pixels: a screen costs a few hundred bytes.
struct StorySnapshot {
    std::size_t screen = 0;                 // its number in the story (StoryWatch::screen)
    std::size_t offset = 0;                 // where the scenario reads on from
    std::optional<ShownPage> page;          // the page shown; none for a choice
    StoryFields fields;
    std::array<WidgetState, storyWidgetCount> widgets{};
    StorySetup setup;
    // Why the screen cannot be put back as it was; empty when it can.
    std::string wall;
};

// The screen the story shows now, taken as the story stops on it: the page told, or none
// for a choice. A transition still running is taken at its end.
StorySnapshot takeSnapshot(const MainWindow& window, const std::optional<ShownPage>& page);

// Puts a screen back through the game's own operations: every sound stopped, the scenario
// moved, the widgets and the stage set, the music and the looping sound started again as
// they were started, the engine state's story fields set, and the screen told to the story's
// watch. `beginStage` is the stage as the story began, for a screen that still shows it
// (null: the picture file the stage showed then is loaded).
// The picture is loaded before anything changes, so a picture that can no longer be read
// leaves the story as it is: the error (naming the file) is thrown.
void restoreSnapshot(MainWindow& window, const StorySnapshot& snapshot, const QImage& beginStage);

// The bytes of one of the player's own small files; none when it cannot be read.
std::optional<std::string> fileBytes(const std::filesystem::path& path);

// The player's own small files are lines of "name value", each value percent-encoded, so
// that any bytes (a game path in code page 932, a page's text) fit on one line.
std::string encodeValue(const std::string& bytes);
std::string decodeValue(std::string_view text);
// The values of such lines by name; none when a line has no value or a name comes twice.
std::optional<std::map<std::string, std::string>> readValues(const std::string& text);

// A snapshot as lines of text ("name value", values percent-encoded), and back; a text
// that is damaged, or whose page no longer begins where it says in `scenario`, gives none.
std::string formatSnapshot(const StorySnapshot& snapshot);
std::optional<StorySnapshot> parseSnapshot(const std::string& text);

} // namespace rewinding
