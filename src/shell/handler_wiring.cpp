#include "shell/main_window.h"

// Connects every widget, menu item and timer to its handler, each through the guard.

void MainWindow::wireMenuItem(QAction* item, const char* name, void (MainWindow::*handler)())
{
    connect(item, &QAction::triggered, this,
            [this, name, handler] { runHandler(name, [this, handler] { (this->*handler)(); }); });
}

void MainWindow::wireButton(platform::ui::ImageButton* button, const char* name,
                            void (MainWindow::*handler)())
{
    connect(button, &platform::ui::ImageButton::clicked, this,
            [this, name, handler] { runHandler(name, [this, handler] { (this->*handler)(); }); });
}

void MainWindow::wireHandlers()
{
    using Handler = void (MainWindow::*)();
    struct MenuRow {
        QAction* item;
        const char* name;
        Handler handler;
    };
    const WidgetSet& w = ui;
    const MenuRow menuRows[] = {
        {w.NewGame, "NewGame_Click", &MainWindow::NewGame_Click},
        {w.save1, "save1_Click", &MainWindow::save1_Click},
        {w.save2, "save2_Click", &MainWindow::save2_Click},
        {w.save3, "save3_Click", &MainWindow::save3_Click},
        {w.save4, "save4_Click", &MainWindow::save4_Click},
        {w.save5, "save5_Click", &MainWindow::save5_Click},
        {w.save6, "save6_Click", &MainWindow::save6_Click},
        {w.load1, "load1_Click", &MainWindow::load1_Click},
        {w.load2, "load2_Click", &MainWindow::load2_Click},
        {w.load3, "load3_Click", &MainWindow::load3_Click},
        {w.load4, "load4_Click", &MainWindow::load4_Click},
        {w.load5, "load5_Click", &MainWindow::load5_Click},
        {w.load6, "load6_Click", &MainWindow::load6_Click},
        {w.EndMenu, "EndMenu_Click", &MainWindow::EndMenu_Click},
        {w.SEOn, "SEOn_Click", &MainWindow::SEOn_Click},
        {w.SEOff, "SEOff_Click", &MainWindow::SEOff_Click},
        {w.VoiceOn, "VoiceOn_Click", &MainWindow::VoiceOn_Click},
        {w.VoiceOff, "VoiceOff_Click", &MainWindow::VoiceOff_Click},
        {w.BgmOn, "BgmOn_Click", &MainWindow::BgmOn_Click},
        {w.BgmOff, "BgmOff_Click", &MainWindow::BgmOff_Click},
        {w.VerData, "VerData_Click", &MainWindow::VerData_Click},
    };
    for (const MenuRow& row : menuRows)
        wireMenuItem(row.item, row.name, row.handler);

    struct ButtonRow {
        platform::ui::ImageButton* button;
        const char* name;
        Handler handler;
    };
    const ButtonRow buttonRows[] = {
        {w.imgAhead, "imgAhead_Click", &MainWindow::imgAhead_Click},
        {w.NewGameImage, "NewGameImage_Click", &MainWindow::NewGameImage_Click},
        {w.LoadGameImage, "LoadGameImage_Click", &MainWindow::LoadGameImage_Click},
        {w.EndImage, "EndImage_Click", &MainWindow::EndImage_Click},
        {w.CGImage, "CGImage_Click", &MainWindow::CGImage_Click},
        {w.CGBack, "CGBack_Click", &MainWindow::CGBack_Click},
        {w.CGGo, "CGGo_Click", &MainWindow::CGGo_Click},
        {w.SystemBack, "SystemBack_Click", &MainWindow::SystemBack_Click},
        {w.SceneImage, "SceneImage_Click", &MainWindow::SceneImage_Click},
        {w.MusicImage, "MusicImage_Click", &MainWindow::MusicImage_Click},
        {w.MusicBack, "MusicBack_Click", &MainWindow::MusicBack_Click},
        {w.MusicGo, "MusicGo_Click", &MainWindow::MusicGo_Click},
        {w.MusicPlay, "MusicPlay_Click", &MainWindow::MusicPlay_Click},
        {w.MusicStop, "MusicStop_Click", &MainWindow::MusicStop_Click},
        {w.AnimeImage, "AnimeImage_Click", &MainWindow::AnimeImage_Click},
    };
    for (const ButtonRow& row : buttonRows)
        wireButton(row.button, row.name, row.handler);

    connect(w.imgAhead, &platform::ui::ImageButton::mouseMoved, this,
            [this] { runHandler("imgAhead_MouseMove", [this] { imgAhead_MouseMove(); }); });
    for (int i = 0; i <= 1; ++i) {
        connect(w.imgSel[i], &platform::ui::ImageButton::clicked, this,
                [this, i] { runHandler("imgSel_Click", [this, i] { imgSel_Click(i); }); });
        connect(w.imgSel[i], &platform::ui::ImageButton::mouseMoved, this, [this, i] {
            runHandler("imgSel_MouseMove", [this, i] { imgSel_MouseMove(i); });
        });
        connect(w.lblSel[i], &platform::ui::Label::clicked, this,
                [this, i] { runHandler("lblSel_Click", [this, i] { lblSel_Click(i); }); });
        connect(w.lblSel[i], &platform::ui::Label::mouseMoved, this, [this, i] {
            runHandler("lblSel_MouseMove", [this, i] { lblSel_MouseMove(i); });
        });
    }

    connect(w.Picture1, &platform::ui::PictureBox::clicked, this,
            [this] { runHandler("Picture1_Click", [this] { Picture1_Click(); }); });
    connect(w.Picture1, &platform::ui::PictureBox::mouseMoved, this,
            [this](Qt::MouseButtons button, Qt::KeyboardModifiers shift, QPointF pos) {
                runHandler("Picture1_MouseMove",
                           [=, this] { Picture1_MouseMove(button, shift, pos); });
            });

    connect(w.Timer1, &platform::ui::Timer::tick, this,
            [this] { runHandler("Timer1_Timer", [this] { Timer1_Timer(); }); });
    connect(w.Timer2, &platform::ui::Timer::tick, this,
            [this] { runHandler("Timer2_Timer", [this] { Timer2_Timer(); }); });
    connect(w.Timer3, &platform::ui::Timer::tick, this,
            [this] { runHandler("Timer3_Timer", [this] { Timer3_Timer(); }); });
}
