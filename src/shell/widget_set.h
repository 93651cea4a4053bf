#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "platform/ui/widgets.h"
#include "shell/bounded_array.h"

// Every widget and menu item of the main window, by the names the handlers use. The window
// creates them once (parent-owned) and never destroys or recreates them; screens are made by
// switching visibility, enabled state, captions and pictures.
struct WidgetSet {
    using PictureBox = platform::ui::PictureBox;
    using ImageButton = platform::ui::ImageButton;
    using Label = platform::ui::Label;

    // On the window.
    PictureBox* Picture1 = nullptr;
    BoundedArray<PictureBox*, 0, 1> Master{};
    BoundedArray<PictureBox*, 0, 16> CGPic{};
    platform::ui::TextBox* txtTell = nullptr;
    Label* Label1 = nullptr;
    Label* Label2 = nullptr;
    ImageButton* imgAhead = nullptr;
    BoundedArray<ImageButton*, 0, 1> imgSel{};
    BoundedArray<Label*, 0, 1> lblSel{};
    ImageButton* CGBack = nullptr;
    ImageButton* SystemBack = nullptr;
    ImageButton* MusicBack = nullptr;
    ImageButton* CGGo = nullptr;
    ImageButton* MusicPlay = nullptr;
    ImageButton* MusicGo = nullptr;
    ImageButton* MusicStop = nullptr;
    platform::ui::Timer* Timer1 = nullptr;
    platform::ui::Timer* Timer2 = nullptr;
    platform::ui::Timer* Timer3 = nullptr;

    // Inside the stage Picture1.
    ImageButton* NewGameImage = nullptr;
    ImageButton* LoadGameImage = nullptr;
    ImageButton* CGImage = nullptr;
    ImageButton* SceneImage = nullptr;
    ImageButton* MusicImage = nullptr;
    ImageButton* AnimeImage = nullptr;
    ImageButton* EndImage = nullptr;
    platform::ui::Shape* Shape1 = nullptr;

    // The menu bar.
    QMenuBar* menuBar = nullptr;
    QMenu* SystemMenu = nullptr;
    QAction* NewGame = nullptr;
    QMenu* SaveMenu = nullptr;
    QAction* save1 = nullptr;
    QAction* save2 = nullptr;
    QAction* save3 = nullptr;
    QAction* save4 = nullptr;
    QAction* save5 = nullptr;
    QAction* save6 = nullptr;
    QMenu* LoadMenu = nullptr;
    QAction* load1 = nullptr;
    QAction* load2 = nullptr;
    QAction* load3 = nullptr;
    QAction* load4 = nullptr;
    QAction* load5 = nullptr;
    QAction* load6 = nullptr;
    QAction* EndMenu = nullptr;
    QMenu* config = nullptr;
    QMenu* SE = nullptr;
    QAction* SEOn = nullptr;
    QAction* SEOff = nullptr;
    QMenu* VoiceSys = nullptr;
    QAction* VoiceOn = nullptr;
    QAction* VoiceOff = nullptr;
    QMenu* BgmSys = nullptr;
    QAction* BgmOn = nullptr;
    QAction* BgmOff = nullptr;
    QAction* VerData = nullptr;
};
