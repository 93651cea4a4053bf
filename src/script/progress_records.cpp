/*
 * Reads and writes the progress records and handles the scenario's completion, save-point and
 * scene-marker commands. ReadEndList sets the flag count that Finish later writes back, and
 * ReadSceneList fills the replay titles. Every list loop runs on the shared state.listIndex, which
 * is left one past the count.
 */
#include "shell/main_window.h"

#include "platform/files/number_text.h"
#include "platform/files/record_file.h"
#include "platform/text.h"

// The progress records: completion flags (endlist.dat), save points and scene markers, and
// the list of replayable scenes (Scenelist.dat).

namespace {
constexpr std::string_view endListFile = "\\endlist.dat";
constexpr std::string_view sceneListFile = "\\Scenelist.dat";
} // namespace

// Sets completion flag k and writes the flags back with the count the file was read with.
void MainWindow::Finish(const std::string& argument)
{
    const std::int32_t k = platform::parseInt32(
        argument, platform::text(QT_TRANSLATE_NOOP("vnplayer", "The completion flag of \".f\"")));
    if (k < 1 || k > 4) {
        throw platform::ValueError(platform::text(
            QT_TRANSLATE_NOOP("vnplayer", "The completion flag of \".f %1\" must be 1 to 4"), {argument}));
    }
    // Only flags 1..endingFlagCount are written; with a count of 4 the file holds 4 and then flags
    // 1 to 4.
    state.endingFlags[k] = 1;
    platform::RecordWriter file(gameFolder(), endListFile);
    file.writeNumber(state.endingFlagCount);
    for (state.listIndex = 1; state.listIndex <= state.endingFlagCount; ++state.listIndex)
        file.writeNumber(state.endingFlags[state.listIndex]);
    file.commit();
}

void MainWindow::SaveDeal(const std::string& argument)
{
    state.savePoint = platform::parseInt16(
        argument, platform::text(QT_TRANSLATE_NOOP("vnplayer", "The save point of \".p\"")));
}

bool MainWindow::Check(const std::string& argument)
{
    const std::int64_t marker =
        platform::parseInteger(argument, INT16_MIN, INT16_MAX,
                               platform::text(QT_TRANSLATE_NOOP("vnplayer", "The scene marker of \".h\"")));
    // Only the marker one above replayMarker ends the replay. With replayMarker 3, ".h 4" goes to
    // the title and returns false, while ".h 5" returns true. The uint8 is promoted before the
    // addition, so 255 compares with 256.
    if (marker != state.replayMarker + 1)
        return true;
    ui.imgAhead->setEnabled(false);
    ui.imgAhead->hide();
    StopAllSound();
    endStory();
    switchScreen(&EngineState::titleMode);
    return false;
}

void MainWindow::ReadSceneList()
{
    platform::RecordReader file(gameFolder(), sceneListFile);
    state.sceneCount = static_cast<std::int16_t>(file.readNumber(INT16_MIN, INT16_MAX));
    // Checked before any title is stored; a negative count leaves the loop unrun.
    if (state.sceneCount > state.sceneTitles.last) {
        throw platform::ValueError(platform::text(
            QT_TRANSLATE_NOOP("vnplayer", "Scenelist.dat holds %1 scene titles; the list has room for %2"),
            {std::to_string(state.sceneCount), std::to_string(state.sceneTitles.last)}));
    }
    for (state.listIndex = 1; state.listIndex <= state.sceneCount; ++state.listIndex)
        state.sceneTitles[state.listIndex] = file.readText();
}

// Reads the completion flags with the count the file gives; at most four flags exist.
void MainWindow::ReadEndList()
{
    platform::RecordReader file(gameFolder(), endListFile);
    // Bounding the count to 0..endingFlags.last keeps every loop index inside the array's 1..4.
    state.endingFlagCount = static_cast<std::uint8_t>(file.readNumber(0, state.endingFlags.last));
    for (state.listIndex = 1; state.listIndex <= state.endingFlagCount; ++state.listIndex)
        state.endingFlags[state.listIndex] = static_cast<std::uint8_t>(file.readNumber(0, 255));
}
