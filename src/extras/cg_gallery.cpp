#include "shell/main_window.h"

#include "extras/extras.h"
#include "platform/files/record_file.h"
#include "platform/ui/picture_file.h"
#include "platform/ui/raster.h"

// The CG gallery: the seen pictures as pages of sixteen thumbnails in a 4 x 4 grid of
// 160 x 120 cells, the page buttons, and the Back button shared by every extras screen.

namespace {

constexpr int cellWidth = 160;
constexpr int cellHeight = 120;
constexpr std::string_view placeholderThumbnail = "\\data\\smallsize\\nothing.jpg";

void showPageCaption(MainWindow& w)
{
    w.ui.Label2->setCaption(QString::number(w.state.cgPageFirst) + QStringLiteral("枚目"));
}

} // namespace

void MainWindow::CGImage_Click()
{
    if (state.loadScreenMode) {
        load3_Click();
        return;
    }
    if (state.endingFlags[1] != 1) {
        ui.Label1->setCaption(lockedMessage());
        return;
    }
    state.cgPageFirst = 1;
    switchScreen(&EngineState::cgGalleryMode);
    ui.Shape1->show();
    ui.SystemBack->show();
    ui.SystemBack->setEnabled(true);
    state.cgViewing = false;
    ReadCGRecords();
    DrawCGPage(true);
}

// Reads which pictures have been seen: the count, then one "#TRUE#"/"#FALSE#" per picture.
// Flags above the count keep what they hold in memory.
void MainWindow::ReadCGRecords()
{
    platform::RecordReader file(gameFolder(), "\\cgmode.dat");
    state.cgCount = static_cast<std::int16_t>(file.readNumber(INT16_MIN, state.cgSeen.last));
    for (state.listIndex = 1; state.listIndex <= state.cgCount; ++state.listIndex)
        state.cgSeen[state.listIndex] = file.readBool();
}

// "\data\smallsize\" and three digits, by the same rule as the stage pictures.
std::string MainWindow::ThumbnailFileName(int n)
{
    const char* folder = n <= 9    ? "\\data\\smallsize\\00"
                         : n <= 99 ? "\\data\\smallsize\\0"
                                   : "\\data\\smallsize\\";
    return folder + std::to_string(n) + ".jpg";
}

bool cgShownAsSeen(const EngineState& state, long n)
{
    return state.cgSeen.contains(n) && state.cgSeen[n];
}

std::string cgThumbnailFile(const EngineState& state, long n)
{
    return cgShownAsSeen(state, n) ? MainWindow::ThumbnailFileName(static_cast<int>(n))
                                   : std::string(placeholderThumbnail);
}

// Loads all sixteen thumbnails of the page into their holders, then draws them unscaled at
// their cells, over the stage's own picture.
void MainWindow::DrawCGPage(bool clearFirst)
{
    for (int i = 0; i < cgPageSize; ++i) {
        const std::string file = cgThumbnailFile(state, state.cgPageFirst + i);
        ui.CGPic[i]->setPicture(platform::ui::loadPicture(gameFolder(), file));
    }
    if (clearFirst)
        ui.Picture1->discardDrawing();
    for (int i = 0; i < cgPageSize; ++i) {
        const QPoint cell(cellWidth * (i % 4), cellHeight * (i / 4));
        platform::ui::plainCopy(ui.Picture1->canvas(), cell, ui.CGPic[i]->picture());
    }
    ui.Picture1->refresh();
    storyWatch.stageShows({});
    storyWatch.galleryPageShown();
}


void MainWindow::CGGo_Click()
{
    if (state.cgViewing || state.cgPageFirst + cgPageSize > state.cgCount)
        return;
    state.cgPageFirst = static_cast<std::int16_t>(state.cgPageFirst + cgPageSize);
    showPageCaption(*this);
    DrawCGPage(true);
}

void MainWindow::CGBack_Click()
{
    if (state.cgViewing)
        return;
    if (state.cgPageFirst >= cgPageSize) {
        state.cgPageFirst = static_cast<std::int16_t>(state.cgPageFirst - cgPageSize);
        showPageCaption(*this);
    }
    DrawCGPage(true);
}

// Back, for every extras screen: from the viewer to its page, from the gallery page to the
// title with the music untouched, and from the other screens to the title with the MIDI
// channel closed (and the movie control stopped and closed in the movie gallery).
void MainWindow::SystemBack_Click()
{
    if (state.movieGalleryMode) {
        MMControl1.command("Stop");
        MMControl1.command("Close");
    }
    if (state.cgGalleryMode) {
        if (state.cgViewing) {
            state.cgViewing = false;
            ui.Shape1->show();
            DrawCGPage(false);
            return;
        }
        switchScreen(&EngineState::titleMode);
        return;
    }
    state.mciCommand = "Close MIDI1";
    if (state.midiOpen) {
        SendMciCommand("Stop MIDI1");
        SendMciCommand("Close MIDI1");
        state.mciCommand = "Close all";
    }
    state.movieGalleryMode = false;
    switchScreen(&EngineState::titleMode);
}
