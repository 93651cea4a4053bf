#include "shell/main_window.h"

#include "platform/files/number_text.h"
#include "platform/text.h"
#include "platform/files/record_file.h"
#include "platform/ui/picture_file.h"

// Story pictures on the stage and the record of which pictures have been seen.

namespace {
constexpr std::string_view cgRecordFile = "\\cgmode.dat";
} // namespace

// "\data\" and three digits: the value of the text decides the leading zeros, and the
// text itself follows them unchanged.
std::string MainWindow::PictureFileName(const std::string& text)
{
    const std::int32_t value = platform::parseInt32(
        text, platform::text(QT_TRANSLATE_NOOP("vnplayer", "The picture number")));
    const char* folder = value < 10 ? "\\data\\00" : value < 100 ? "\\data\\0" : "\\data\\";
    return folder + text + ".jpg";
}

// Shows picture n at once. The seen record is written before the picture loads, so a
// picture whose file is missing still counts as seen.
void MainWindow::CGLoad(const std::string& argument)
{
    const std::int32_t n = platform::parseInt32(
        argument, platform::text(QT_TRANSLATE_NOOP("vnplayer", "The picture number of \".c\"")));
    state.cgSeen[n] = true;
    SaveCGRecords();
    showStagePicture(PictureFileName(argument));
}

// A transition still running draws over the picture and ends on its own picture, which the
// watch was told of as it began.
void MainWindow::showStagePicture(const std::string& gamePath)
{
    ui.Picture1->setPicture(platform::ui::loadPicture(gameFolder(), gamePath));
    ui.Picture1->refresh();
    if (state.transitionKind == 0)
        storyWatch.stageShows(gamePath);
}

// Rewrites cgmode.dat with the count it was read with; flags above the count stay in memory.
void MainWindow::SaveCGRecords()
{
    platform::RecordWriter file(gameFolder(), cgRecordFile);
    file.writeNumber(state.cgCount);
    for (long i = 1; i <= state.cgCount; ++i)
        file.writeBool(state.cgSeen[i]);
    file.commit();
}
