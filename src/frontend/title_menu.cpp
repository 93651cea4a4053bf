#include "shell/main_window.h"

#include "platform/files/cp932.h"
#include "platform/ui/picture_file.h"

// The screen-mode switch and the title menu's own buttons. ModeSelect lays the widgets out
// for the first screen-mode flag that is set, from one table of widget states per screen.

namespace {

using platform::ui::ImageButton;

// What a layout does to a widget: leave it, or make it visible and enabled, or hidden and
// disabled.
enum class Set { Keep, On, Off };
// The seven title buttons: left alone, hidden, or given the title or load-screen pictures.
enum class Buttons { Keep, Off, Title, LoadSlots };

struct ScreenLayout {
    bool EngineState::*flag;
    Set pageCounter;    // Label2, captioned with the gallery page when on
    bool hideFrame;     // Shape1
    bool titlePicture;  // the stage shows "\Data\題名.jpg"
    Set messageLabel;   // Label1
    bool announcement;  // Label1 shows the announcement text
    Set choiceLabels;   // lblSel(0), lblSel(1)
    bool systemMenuOn;  // SystemMenu enabled
    Buttons titleButtons;
    Set systemBack;     // SystemBack
    Set pageButtons;    // CGGo, CGBack
    Set musicButtons;   // MusicGo, MusicBack, MusicPlay
    Set musicStop;      // MusicStop
    bool titleMusic;    // the title music starts last
};

constexpr Set K = Set::Keep;
constexpr Set On = Set::On;
constexpr Set Off = Set::Off;

// In the order the flags are asked.
// clang-format off
const ScreenLayout layouts[] = {
    // flag                            page frame  stage  label annc  choice menu   buttons            back pages music stop  music
    {&EngineState::titleMode,          Off, true,  true,  On,   true,  K,   true,  Buttons::Title,     Off, Off,  Off,  Off,  true},
    {&EngineState::gameMode,           K,   false, false, K,    false, K,   true,  Buttons::Off,       Off, Off,  Off,  Off,  false},
    {&EngineState::loadScreenMode,     K,   false, false, K,    false, K,   false, Buttons::LoadSlots, Off, Off,  K,    K,    false},
    {&EngineState::cgGalleryMode,      On,  false, false, Off,  false, Off, false, Buttons::Off,       On,  On,   K,    K,    false},
    {&EngineState::musicRoomMode,      K,   false, false, K,    false, K,   false, Buttons::Off,       On,  Off,  On,   On,   false},
    {&EngineState::sceneReplayMode,    K,   true,  true,  On,   false, K,   false, Buttons::Off,       On,  Off,  On,   Off,  false},
    {&EngineState::movieGalleryMode,   K,   false, false, K,    false, K,   false, Buttons::Off,       On,  Off,  On,   On,   false},
};
// clang-format on

void apply(QWidget* widget, Set set)
{
    if (set == Set::Keep)
        return;
    widget->setVisible(set == Set::On);
    widget->setEnabled(set == Set::On);
}

QString announcementText()
{
    return QStringLiteral("お知らせ：現在、ハナビシノタビを鋭意製作中！発売を楽しみにおまちください。") +
           QString(61, QChar(0x3000)) + QStringLiteral("霞亭");
}

// The title pictures, each shown as it is assigned; then the buttons on, with the locked
// picture for an extra whose completion flag is exactly 0.
void layOutTitleButtons(MainWindow& w)
{
    WidgetSet& ui = w.ui;
    const std::pair<ImageButton*, const char*> pictures[] = {
        {ui.NewGameImage, "\\Data\\NewGame.bmp"}, {ui.LoadGameImage, "\\Data\\loadGame.bmp"},
        {ui.CGImage, "\\Data\\cgagain.bmp"},      {ui.SceneImage, "\\Data\\sceneagain.bmp"},
        {ui.MusicImage, "\\Data\\music.bmp"},     {ui.AnimeImage, "\\Data\\anime.bmp"},
        {ui.EndImage, "\\Data\\End.bmp"},
    };
    for (const auto& [button, picture] : pictures)
        button->setPicture(platform::ui::loadPicture(w.gameFolder(), picture));

    apply(ui.NewGameImage, Set::On);
    apply(ui.LoadGameImage, Set::On);
    const std::pair<ImageButton*, long> extras[] = {
        {ui.CGImage, 1}, {ui.SceneImage, 2}, {ui.MusicImage, 3}, {ui.AnimeImage, 4}};
    for (const auto& [button, flag] : extras) {
        apply(button, Set::On);
        if (w.state.endingFlags[flag] == 0)
            button->setPicture(platform::ui::loadPicture(w.gameFolder(), "\\Data\\hatena.bmp"));
    }
    apply(ui.EndImage, Set::On);
}

void showLoadSlotPictures(MainWindow& w)
{
    WidgetSet& ui = w.ui;
    const std::pair<ImageButton*, const char*> pictures[] = {
        {ui.NewGameImage, "\\Data\\load1.bmp"}, {ui.LoadGameImage, "\\Data\\load2.bmp"},
        {ui.CGImage, "\\Data\\load3.bmp"},      {ui.SceneImage, "\\Data\\load4.bmp"},
        {ui.MusicImage, "\\Data\\load5.bmp"},   {ui.AnimeImage, "\\Data\\load6.bmp"},
        {ui.EndImage, "\\Data\\back.bmp"},
    };
    for (const auto& [button, picture] : pictures)
        button->setPicture(platform::ui::loadPicture(w.gameFolder(), picture));
}

// "トキワのテーマ" from the midi folder, whatever the music setting says.
void playTitleMusic(MainWindow& w)
{
    w.state.bgmName = platform::toCp932("トキワのテーマ");
    w.PlayMidiLooped(w.gameFolder().root().string() + "\\midi\\" + w.state.bgmName + ".mid");
}

} // namespace

void MainWindow::ModeSelect()
{
    const ScreenLayout* layout = nullptr;
    for (const ScreenLayout& candidate : layouts) {
        if (state.*candidate.flag) {
            layout = &candidate;
            break;
        }
    }
    if (!layout)
        return;

    apply(ui.Label2, layout->pageCounter);
    if (layout->pageCounter == Set::On)
        ui.Label2->setCaption(QString::number(state.cgPageFirst) + QStringLiteral("枚目"));
    if (layout->hideFrame)
        ui.Shape1->hide();
    if (layout->titlePicture) {
        showStagePicture(platform::toCp932("\\Data\\題名.jpg"));
        apply(ui.Picture1, Set::On);
    }
    apply(ui.Label1, layout->messageLabel);
    if (layout->announcement)
        ui.Label1->setCaption(announcementText());
    apply(ui.lblSel[0], layout->choiceLabels);
    apply(ui.lblSel[1], layout->choiceLabels);
    if (layout->systemMenuOn)
        ui.SystemMenu->setEnabled(true);
    switch (layout->titleButtons) {
    case Buttons::Title: layOutTitleButtons(*this); break;
    case Buttons::LoadSlots: showLoadSlotPictures(*this); break;
    case Buttons::Off:
        for (ImageButton* b : {ui.NewGameImage, ui.LoadGameImage, ui.CGImage, ui.SceneImage,
                               ui.MusicImage, ui.AnimeImage, ui.EndImage})
            apply(b, Set::Off);
        break;
    case Buttons::Keep: break;
    }
    apply(ui.SystemBack, layout->systemBack);
    apply(ui.CGGo, layout->pageButtons);
    apply(ui.CGBack, layout->pageButtons);
    apply(ui.MusicGo, layout->musicButtons);
    apply(ui.MusicStop, layout->musicStop);
    apply(ui.MusicBack, layout->musicButtons);
    apply(ui.MusicPlay, layout->musicButtons);
    if (layout->titleMusic)
        playTitleMusic(*this);
}

void MainWindow::switchScreen(bool EngineState::*screen)
{
    state.cgGalleryMode = false;
    state.sceneReplayMode = false;
    state.musicRoomMode = false;
    state.loadScreenMode = false;
    state.titleMode = false;
    state.gameMode = false;
    state.*screen = true;
    ModeSelect();
}

void MainWindow::NewGameImage_Click()
{
    if (state.loadScreenMode) {
        load1_Click();
        return;
    }
    switchScreen(&EngineState::gameMode);
    startNewGame();
}

void MainWindow::LoadGameImage_Click()
{
    if (state.loadScreenMode) {
        load2_Click();
        return;
    }
    state.titleMode = false;
    state.gameMode = false;
    state.loadScreenMode = true;
    ModeSelect();
}

void MainWindow::EndImage_Click()
{
    if (!state.loadScreenMode) {
        EndMenu_Click();
        return;
    }
    switchScreen(&EngineState::titleMode);
}
