#include "shell/main_window.h"

#include <algorithm>
#include <cmath>

#include "extras/extras.h"

// The CG viewer: a frame follows the pointer over the gallery page, and a click opens the
// cell's picture full size on the stage (a placeholder for a picture not yet seen).

namespace {

constexpr double cellWidth = 160;
constexpr double cellHeight = 120;

// A pointer dragged far beyond the stage can report a position outside the 16-bit fields;
// it is held at their ends.
std::int16_t toInt16(double value)
{
    return static_cast<std::int16_t>(std::clamp(value, double(INT16_MIN), double(INT16_MAX)));
}

} // namespace

void MainWindow::Picture1_MouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, QPointF pos)
{
    if (!state.cgGalleryMode)
        return;
    state.hoverColumn = toInt16(std::floor(pos.x() / cellWidth));
    state.hoverRow = toInt16(std::floor(pos.y() / cellHeight));
    // nearbyint rounds halves to the even neighbour.
    state.mouseX = toInt16(std::nearbyint(pos.x()));
    state.mouseY = toInt16(std::nearbyint(pos.y()));
    if (!state.cgViewing)
        ui.Shape1->move(160 * state.hoverColumn, 120 * state.hoverRow);
}

void MainWindow::Picture1_Click()
{
    if (!state.cgGalleryMode || state.cgViewing)
        return;
    const int column = static_cast<int>(std::floor(state.mouseX / cellWidth));
    const int row = static_cast<int>(std::floor(state.mouseY / cellHeight));
    if (column < 0 || column > 3 || row < 0 || row > 3)
        return;
    state.cgIndex = static_cast<std::int16_t>(state.cgPageFirst + 4 * row + column);
    if (cgShownAsSeen(state, state.cgIndex)) {
        CGView();
        return;
    }
    showStagePicture("\\data\\nothing.jpg");
    ui.Shape1->hide();
    state.cgViewing = true;
}

void MainWindow::CGView()
{
    ui.Shape1->hide();
    state.cgViewing = true;
    showStagePicture(PictureFileName(std::to_string(state.cgIndex)));
}
