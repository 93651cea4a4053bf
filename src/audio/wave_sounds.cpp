#include "shell/main_window.h"

// Sound effects and voices: one wave sound at a time, played once or in a loop; each new
// sound cuts off the one before.

void MainWindow::StopWave()
{
    wave.stop();
    state.apiResult = 1;
}

void MainWindow::SoundSE(const std::string& name)
{
    state.seName = name;
    StopWave();
    playWave(state.seName, false);
}

void MainWindow::SoundSELoop(const std::string& name)
{
    state.seName = name;
    StopWave();
    playWave(state.seName, true);
}

// A wave file that is missing or does not decode plays nothing.
void MainWindow::playWave(const std::string& name, bool loop)
{
    std::filesystem::path file;
    try {
        file = gameFolder().resolve("\\" + name);
    } catch (const platform::GameError&) {
        state.apiResult = 0;
        return;
    }
    const bool started = loop ? wave.playLooped(file) : wave.playOnce(file);
    state.apiResult = started ? 1 : 0;
}
