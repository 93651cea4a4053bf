#include "shell/main_window.h"

#include "platform/files/cp932.h"
#include "platform/files/record_file.h"
#include "platform/ui/picture_file.h"

// Start-up, the three sound settings kept in state.dat, and the two ways the player ends:
// the close box and the menu item "おわり" (also the title's end button).

namespace {

constexpr std::string_view settingsFile = "\\state.dat";

// One on/off pair of the settings menu: exactly 1 checks "あり", exactly 0 checks "なし",
// and any other value leaves both marks as they are.
void markPair(QAction* on, QAction* off, std::uint8_t value)
{
    if (value == 1) {
        on->setChecked(true);
        off->setChecked(false);
    } else if (value == 0) {
        on->setChecked(false);
        off->setChecked(true);
    }
}

void markSettings(MainWindow& w)
{
    markPair(w.ui.SEOn, w.ui.SEOff, w.state.seSetting);
    markPair(w.ui.VoiceOn, w.ui.VoiceOff, w.state.voiceSetting);
    markPair(w.ui.BgmOn, w.ui.BgmOff, w.state.bgmSetting);
}

// All three settings, every time, as printed numbers; the file is replaced in one step.
void saveSettings(MainWindow& w)
{
    platform::RecordWriter settings(w.gameFolder(), settingsFile);
    settings.printNumber(w.state.seSetting);
    settings.printNumber(w.state.voiceSetting);
    settings.printNumber(w.state.bgmSetting);
    settings.commit();
    markSettings(w);
}

} // namespace

void MainWindow::Form_Load()
{
    state.transitionKind = 0;
    state.replayMarker = 1;
    state.listIndex = 0;
    state.midiOpen = false;
    ui.Picture1->setPicture(
        platform::ui::loadPicture(gameFolder(), platform::toCp932("\\Data\\題字.jpg")));
    ui.Picture1->refresh();
    ui.SystemMenu->setEnabled(false);

    platform::RecordReader settings(gameFolder(), settingsFile);
    state.seSetting = static_cast<std::uint8_t>(settings.readNumber(0, 255));
    state.voiceSetting = static_cast<std::uint8_t>(settings.readNumber(0, 255));
    state.bgmSetting = static_cast<std::uint8_t>(settings.readNumber(0, 255));
    markSettings(*this);

    MMControl1.Notify = false;
    MMControl1.Wait = true;
    MMControl1.Shareable = false;
    MMControl1.DeviceType = "WaveAudio";

    state.titleMode = true;
    state.openingRunning = true;
}

void MainWindow::SEOn_Click()
{
    state.seSetting = 1;
    saveSettings(*this);
}

void MainWindow::SEOff_Click()
{
    state.seSetting = 0;
    saveSettings(*this);
}

void MainWindow::VoiceOn_Click()
{
    state.voiceSetting = 1;
    saveSettings(*this);
}

void MainWindow::VoiceOff_Click()
{
    state.voiceSetting = 0;
    saveSettings(*this);
}

void MainWindow::BgmOn_Click()
{
    state.bgmSetting = 1;
    saveSettings(*this);
}

void MainWindow::BgmOff_Click()
{
    state.bgmSetting = 0;
    saveSettings(*this);
}

// The close box: all sound stopped, the scenario closed, the end.
void MainWindow::Form_Unload()
{
    StopAllSound();
    endStory();
    host().endProgram();
}

// "おわり" and the title's end button: the wave sound stopped and MIDI1 closed directly,
// whether or not it was ever opened.
void MainWindow::EndMenu_Click()
{
    StopWave();
    state.mciCommand = "Close MIDI1";
    sendSharedMciCommand();
    state.mciCommand = "Close all";
    endStory();
    host().endProgram();
}
