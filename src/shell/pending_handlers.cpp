#include "shell/main_window.h"

// Handlers and operations whose subsystems are not built yet. Each handler is wired to its
// widget or menu item already, and each operation is called at its place; each moves to its
// subsystem's folder, with its body, when that subsystem is built.



void MainWindow::AVILoad(const std::string&) {}
void MainWindow::Timer3_Timer() {}

std::string MainWindow::SendMciCommand(const std::string&) { return {}; }
void MainWindow::sendSharedMciCommand() {}
void MainWindow::StopAllSound() {}
void MainWindow::StopMidi() {}
void MainWindow::StopWave() {}
void MainWindow::PlayMidiLooped(const std::string&) {}
void MainWindow::SoundBGM(const std::string&) {}
void MainWindow::SoundBGMLoop(const std::string&) {}
void MainWindow::SoundSE(const std::string&) {}
void MainWindow::SoundSELoop(const std::string&) {}



void MainWindow::Picture1_Click() {}
void MainWindow::Picture1_MouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, QPointF) {}
void MainWindow::CGImage_Click()
{
    if (state.loadScreenMode)
        load3_Click();
}
void MainWindow::CGBack_Click() {}
void MainWindow::CGGo_Click() {}
void MainWindow::SystemBack_Click() {}
void MainWindow::SceneImage_Click()
{
    if (state.loadScreenMode)
        load4_Click();
}
void MainWindow::MusicImage_Click()
{
    if (state.loadScreenMode)
        load5_Click();
}
void MainWindow::MusicBack_Click() {}
void MainWindow::MusicGo_Click() {}
void MainWindow::MusicPlay_Click() {}
void MainWindow::MusicStop_Click() {}
void MainWindow::AnimeImage_Click()
{
    if (state.loadScreenMode)
        load6_Click();
}
