#include "shell/main_window.h"

#include "platform/files/cp932.h"
#include "platform/ui/picture_file.h"

// The opening: on the first ticks of Timer2 a notice with a greeting, then the title
// picture with the title text, then the title menu with its music. It runs once.

namespace {

const QChar ideographicSpace(0x3000);

QString greetingText()
{
    return QStringLiteral("どうぞ、心行くまでコハクノモリアカデミーをお楽しみください。") +
           QString(37, ideographicSpace) + QStringLiteral("霞亭");
}

QString titleText()
{
    return QString(56, ideographicSpace) + QStringLiteral("コハクノモリアカデミー");
}

// The fourth tick: the title buttons, the records, the pictures of the open extras and the
// title music. Unlike a later return to the title, the message keeps the title text, the
// System menu stays disabled and locked extras keep their built-in pictures.
void openTitleMenu(MainWindow& w)
{
    EngineState& state = w.state;
    WidgetSet& ui = w.ui;
    state.listIndex = 0;
    state.replayMarker = 1;
    state.openingRunning = false;
    // The opening never runs again, and its timer has nothing else to do.
    ui.Timer2->setEnabled(false);
    for (platform::ui::ImageButton* button :
         {ui.NewGameImage, ui.LoadGameImage, ui.CGImage, ui.AnimeImage, ui.SceneImage,
          ui.MusicImage, ui.EndImage}) {
        button->show();
        button->setEnabled(true);
    }
    ui.SystemMenu->setEnabled(false);
    // The palette of the buffers only matters on palette displays; there is nothing to share.
    state.masterIndex = 0;
    state.transitionStep = 0;
    w.ReadCGRecords();
    w.ReadEndList();
    const std::pair<platform::ui::ImageButton*, const char*> extras[] = {
        {ui.CGImage, "\\Data\\cgagain.bmp"},
        {ui.SceneImage, "\\Data\\sceneagain.bmp"},
        {ui.MusicImage, "\\Data\\music.bmp"},
        {ui.AnimeImage, "\\Data\\anime.bmp"},
    };
    for (long k = 1; k <= 4; ++k) {
        if (state.endingFlags[k] != 1)
            continue;
        const auto& [button, picture] = extras[k - 1];
        button->setPicture(platform::ui::loadPicture(w.gameFolder(), picture));
    }
    w.StopMidi();
    state.bgmName = platform::toCp932("トキワのテーマ");
    w.PlayMidiLooped(w.gameFolder().root().string() + "\\midi\\" + state.bgmName + ".mid");
}

} // namespace

void MainWindow::Timer2_Timer()
{
    if (!state.titleMode || !state.openingRunning)
        return;
    state.listIndex = static_cast<std::int16_t>(state.listIndex + 1);
    switch (state.listIndex) {
    case 1:
        ui.Label1->setCaption(greetingText());
        showStagePicture(platform::toCp932("\\Data\\お断り.bmp"));
        break;
    case 3:
        ui.Label1->setCaption(titleText());
        showStagePicture(platform::toCp932("\\Data\\題名.jpg"));
        break;
    case 4:
        openTitleMenu(*this);
        break;
    default:
        break;
    }
}

