#include "shell/main_window.h"

#include "platform/sound/wave_player.h"

// Sound effects and voices: one wave sound at a time, played once or in a loop; each new
// sound cuts off the one before.

namespace {

// A wave file that is missing or does not decode plays nothing. While pages are skipped a
// sound that is there counts as started, but is not.
void playWave(MainWindow& w, const std::string& name, bool loop)
{
    std::filesystem::path file;
    try {
        file = w.gameFolder().resolve("\\" + name);
    } catch (const platform::GameError&) {
        w.state.apiResult = 0;
        return;
    }
    if (w.storyWatch.skipping()) {
        w.state.apiResult = 1;
        return;
    }
    platform::WavePlayer& wave = w.wavePlayer();
    const bool started = loop ? wave.playLooped(file) : wave.playOnce(file);
    w.state.apiResult = started ? 1 : 0;
}

} // namespace

void MainWindow::StopWave()
{
    wavePlayer().stop();
    state.apiResult = 1;
}

void MainWindow::SoundSE(const std::string& name)
{
    state.seName = name;
    StopWave();
    playWave(*this, state.seName, false);
}

void MainWindow::SoundSELoop(const std::string& name)
{
    state.seName = name;
    StopWave();
    playWave(*this, state.seName, true);
}
