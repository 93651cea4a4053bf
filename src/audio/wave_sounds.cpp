#include "shell/main_window.h"

#include "platform/sound/wave_player.h"

// Sound effects and voices: one wave sound at a time, played once or in a loop; each new
// sound cuts off the one before.

namespace {

// A wave file that is missing or does not decode plays nothing. While a skip mutes the
// read-on, a sound that would play counts as started but is held back, in case the skip
// stops on the page the read-on shows.
void playWave(MainWindow& w, const std::string& name, bool loop, platform::SoundKind kind)
{
    std::filesystem::path file;
    try {
        file = w.gameFolder().resolve("\\" + name);
    } catch (const platform::GameError&) {
        w.state.apiResult = 0;
        return;
    }
    if (w.storyWatch.readOnMuted()) {
        const bool playable = platform::WavePlayer::playable(file);
        if (playable)
            w.storyWatch.holdSound(HeldSound{file, loop, kind});
        w.state.apiResult = playable ? 1 : 0;
        return;
    }
    platform::WavePlayer& wave = w.wavePlayer();
    const bool started = loop ? wave.playLooped(file, kind) : wave.playOnce(file, kind);
    w.state.apiResult = started ? 1 : 0;
}

} // namespace

void MainWindow::StopWave()
{
    wavePlayer().stop();
    storyWatch.holdSound(std::nullopt);
    storyWatch.waveStopped();
    state.apiResult = 1;
}

void MainWindow::SoundSE(const std::string& name, platform::SoundKind kind)
{
    state.seName = name;
    StopWave();
    playWave(*this, state.seName, false, kind);
    storyWatch.waveStarted(name, false);
}

void MainWindow::SoundSELoop(const std::string& name)
{
    state.seName = name;
    StopWave();
    playWave(*this, state.seName, true, platform::SoundKind::Effects);
    storyWatch.waveStarted(name, true);
}

void MainWindow::startHeldSound(const HeldSound& sound)
{
    platform::WavePlayer& wave = wavePlayer();
    sound.loop ? wave.playLooped(sound.file, sound.kind) : wave.playOnce(sound.file, sound.kind);
}
