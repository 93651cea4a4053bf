#include "shell/main_window.h"

#include "platform/files/number_text.h"
#include "platform/text.h"
#include "platform/ui/picture_file.h"
#include "platform/ui/raster.h"

// The three timed transitions from picture n to picture n + 1. The entry operations load
// the two pictures into the hidden buffers (Master(0) the incoming picture n + 1, Master(1)
// the outgoing picture n); each tick of Timer1 then draws one frame on the stage.

using platform::ui::fillBox;
using platform::ui::plainCopy;
using platform::ui::stretchCopy;

namespace {

constexpr int stageWidth = 640;
constexpr int stageHeight = 480;
constexpr int stripWidth = 24;
constexpr int stripCount = 27;
const QRect wholePicture(0, 0, stageWidth, stageHeight);

QRect strip(int i)
{
    return QRect(stripWidth * i, 0, stripWidth, stageHeight);
}

// Records both pictures as seen, names the kind, blocks the read-on button and loads the
// buffers. A transition that was running is cut off where it stood.
void startTransition(MainWindow& w, std::uint8_t kind, const std::string& argument)
{
    EngineState& state = w.state;
    WidgetSet& ui = w.ui;
    const std::int32_t n = platform::parseInt32(
        argument, platform::text(QT_TRANSLATE_NOOP("vnplayer", "The picture number")));
    const long next = static_cast<long>(n) + 1;
    state.cgSeen[n] = true;
    state.cgSeen[next] = true;
    w.SaveCGRecords();
    state.transitionKind = kind;
    state.transitionStep = 0;
    ui.Timer1->setEnabled(true);
    ui.imgAhead->setEnabled(false);
    ui.Master[0]->setPicture(
        platform::ui::loadPicture(w.gameFolder(), MainWindow::PictureFileName(std::to_string(next))));
    ui.Master[0]->refresh();
    ui.Master[1]->setPicture(
        platform::ui::loadPicture(w.gameFolder(), MainWindow::PictureFileName(argument)));
    ui.Master[1]->refresh();
    w.storyWatch.stageShows(MainWindow::PictureFileName(std::to_string(next)));
}

// The end of every kind: the incoming picture unscaled over the whole stage, and the
// read-on button usable again.
void finishTransition(EngineState& state, WidgetSet& ui)
{
    state.transitionKind = 0;
    plainCopy(ui.Picture1->canvas(), QPoint(0, 0), ui.Master[0]->canvas());
    ui.imgAhead->setEnabled(true);
    ui.imgAhead->show();
}

// Kind 1: the outgoing picture squeezed into the left part, the incoming one growing from
// the right, 32 pixels a step, 21 frames.
void squeezeFrame(EngineState& state, WidgetSet& ui)
{
    QImage& stage = ui.Picture1->canvas();
    const int s = state.transitionStep;
    stretchCopy(stage, QRect(0, 0, stageWidth - 32 * s, stageHeight), ui.Master[1]->canvas(),
                wholePicture);
    stretchCopy(stage, QRect(stageWidth - 32 * s, 0, 32 * s, stageHeight),
                ui.Master[0]->canvas(), wholePicture);
    state.transitionStep = static_cast<std::uint8_t>(s + 1);
    ui.Picture1->refresh();
    if (32 * state.transitionStep > stageWidth)
        finishTransition(state, ui);
}

// Kind 2: the incoming picture fills the stage while the outgoing one shrinks by 3 % a step
// toward the lower right, 34 frames.
void shrinkFrame(EngineState& state, WidgetSet& ui)
{
    QImage& stage = ui.Picture1->canvas();
    const int s = state.transitionStep;
    plainCopy(stage, QPoint(0, 0), ui.Master[0]->canvas());
    const int p = 100 - 3 * s;
    stretchCopy(stage, QRect(3 * s, 3 * s, p * stageWidth / 100, p * stageHeight / 100),
                ui.Master[1]->canvas(), wholePicture);
    state.transitionStep = static_cast<std::uint8_t>(s + 1);
    ui.Picture1->refresh();
    if (3 * state.transitionStep > 100)
        finishTransition(state, ui);
}

// Kind 3: a card turning in 27 strips of 24 source columns: the outgoing picture turns
// away (steps 1 to 23), stands edge-on (24), and the incoming one turns in (25 to 47); 48
// frames. The last strip reaches 8 columns past the picture's edge, which show black.
void turningCardFrame(EngineState& state, WidgetSet& ui)
{
    QImage& stage = ui.Picture1->canvas();
    fillBox(stage, QRect(0, 0, stageWidth, stageHeight), 0xFF000000u);
    const int s = state.transitionStep + 1;
    state.transitionStep = static_cast<std::uint8_t>(s);
    if (s >= 1 && s <= 23) {
        for (int i = 0; i < stripCount; ++i) {
            const int d = s * i / 4;
            stretchCopy(stage, QRect((24 - s) * i + 13 * s, d, 24 - s, stageHeight - 2 * d),
                        ui.Master[1]->canvas(), strip(i));
        }
    } else if (s == 24) {
        stretchCopy(stage, QRect(319, 0, 1, stageHeight), ui.Master[0]->canvas(), wholePicture);
        stretchCopy(stage, QRect(320, 0, 1, stageHeight), ui.Master[1]->canvas(), wholePicture);
    } else if (s >= 25 && s <= 47) {
        for (int i = 0; i < stripCount; ++i) {
            const int k = 25 - i;
            const int d = (48 - s) * k / 4;
            stretchCopy(stage,
                        QRect((s - 24) * i + 13 * (48 - s), d, s - 24, stageHeight - 2 * d),
                        ui.Master[0]->canvas(), strip(i));
        }
    }
    if (s == 48)
        finishTransition(state, ui);
    ui.Picture1->refresh();
}

} // namespace

void MainWindow::EffectA(const std::string& argument)
{
    startTransition(*this, 1, argument);
}

void MainWindow::EffectB(const std::string& argument)
{
    startTransition(*this, 2, argument);
}

void MainWindow::EffectC(const std::string& argument)
{
    startTransition(*this, 3, argument);
}

void MainWindow::Timer1_Timer()
{
    // Every copy below is a non-blending stretch, so there is no stretch mode to set.
    switch (state.transitionKind) {
    case 1: squeezeFrame(state, ui); break;
    case 2: shrinkFrame(state, ui); break;
    case 3: turningCardFrame(state, ui); break;
    default:
        // Nothing to draw: the timer rests until the next transition starts it, so an idle
        // window is not woken twenty times a second.
        ui.Timer1->setEnabled(false);
        break;
    }
}

