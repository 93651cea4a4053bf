#include "shell/main_window.h"

#include "platform/files/cp932.h"
#include "platform/files/number_text.h"
#include "platform/mci/mci_service.h"
#include "platform/text.h"

// MIDI music through the MCI command service under the alias MIDI1: the command strings,
// the stop sequences, music started once or looping, and the music poll.

namespace {

// The shared reply buffer holds 255 characters.
std::string clipped(std::string reply)
{
    if (reply.size() > mciReplyCapacity)
        reply.resize(mciReplyCapacity);
    return reply;
}

bool startsWithIgnoringCase(const std::string& text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

std::string quoted(const std::string& path)
{
    return "Open \"" + path + "\" alias MIDI1";
}

std::string mciSend(MainWindow& w, const std::string& command)
{
    return clipped(w.mci().send(command));
}

// An open command goes with its path beside the text: the service takes the name from
// there, so a game folder whose name holds a quote (or any other byte) still opens.
std::string mciOpen(MainWindow& w, const std::string& command, const std::string& path)
{
    return clipped(w.mci().send(command, path));
}

} // namespace

// Sends one command; only a status query gives its reply back.
std::string MainWindow::SendMciCommand(const std::string& command)
{
    const std::string reply = mciSend(*this, command);
    return startsWithIgnoringCase(command, "status") ? reply : std::string();
}

void MainWindow::sendSharedMciCommand()
{
    state.mciReply = mciSend(*this, state.mciCommand);
}

void MainWindow::StopMidi()
{
    if (state.midiOpen) {
        SendMciCommand("Stop MIDI1");
        SendMciCommand("Close MIDI1");
        state.mciCommand = "Close all";
        storyWatch.musicStopped();
    } else {
        state.mciCommand = "Close MIDI1";
    }
}

void MainWindow::StopAllSound()
{
    StopWave();
    if (state.midiOpen) {
        SendMciCommand("Stop MIDI1");
        SendMciCommand("Close MIDI1");
        state.mciCommand = "Close all";
        storyWatch.musicStopped();
    }
}

// Music started once. The running poll restarts it too when it ends.
void MainWindow::SoundBGM(const std::string& name)
{
    StopMidi();
    sendSharedMciCommand();
    state.bgmName = name;
    const std::string path = gameFolder().root().string() + "\\" + state.bgmName;
    state.mciCommand = quoted(path);
    state.mciReply = mciOpen(*this, state.mciCommand, path);
    state.mciCommand = "Play MIDI1";
    sendSharedMciCommand();
    storyWatch.musicStarted(name, false);
}

void MainWindow::SoundBGMLoop(const std::string& name)
{
    StopMidi();
    state.bgmName = name;
    storyWatch.musicStarted(name, true);
    PlayMidiLooped(gameFolder().root().string() + "\\" + state.bgmName);
}

// Opens the piece as MIDI1 and plays it from its beginning; the poll keeps it looping. A
// piece that cannot be opened answers its length query with no number: under the script
// reader that is the script's error stop, anywhere else the music simply does not play.
void MainWindow::PlayMidiLooped(const std::string& path)
{
    state.midiOpen = true;
    mciOpen(*this, quoted(path), path);
    const std::string length = SendMciCommand("Status MIDI1 length");
    try {
        state.bgmLength = static_cast<double>(platform::parseInteger(
            length, 0, INT64_MAX,
            platform::text(QT_TRANSLATE_NOOP("vnplayer", "The length of the music \"%1\""),
                           {platform::displayGamePath(path)})));
    } catch (const platform::ValueError&) {
        if (scriptErrorStopArmed())
            throw;
        return;
    }
    SendMciCommand("Play MIDI1 from 0 notify");
    pollTookOver = true;
}

void MainWindow::KeepBgmLooping()
{
    if (!state.midiOpen)
        return;
    const std::string mode = SendMciCommand("Status MIDI1 mode");
    if (startsWithIgnoringCase(mode, "stopped"))
        SendMciCommand("Play MIDI1 from 0 notify");
}
