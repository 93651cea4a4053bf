#include "shell/main_window.h"

// The command dispatcher: one table keyed by the command letter. Each row names the
// condition it asks, what it does when the condition holds and what it does otherwise; each
// action says whether reading goes on at once or the page stays until the next click.

namespace {

using Flow = MainWindow::Flow;
using Condition = bool (*)(const MainWindow&);
using Action = Flow (*)(MainWindow&, const std::string& argument);

struct CommandRow {
    char letter;
    Condition condition; // nullptr: always holds
    Action whenTrue;
    Action whenFalse;
};

// ---- conditions ----

bool movieRepeating(const MainWindow& m) { return m.ui.Timer3->enabled(); }
bool soundEffectsOn(const MainWindow& m) { return m.state.seSetting == 1; }
bool voicesOn(const MainWindow& m) { return m.state.voiceSetting == 1; }
bool musicOn(const MainWindow& m) { return m.state.bgmSetting == 1; }
bool replaying(const MainWindow& m) { return m.state.sceneReplayMode; }

// ---- actions ----

Flow stop(MainWindow&, const std::string&) { return Flow::Stop; }
Flow readOn(MainWindow&, const std::string&) { return Flow::ReadOn; }

Flow stopRepeat(MainWindow& m, const std::string&)
{
    m.ui.Timer3->setEnabled(false);
    return Flow::ReadOn;
}

Flow repeatMovie(MainWindow& m, const std::string& argument)
{
    m.AVILoad(argument);
    m.ui.Timer3->setEnabled(true);
    return Flow::ReadOn;
}

Flow playMovie(MainWindow& m, const std::string& argument)
{
    m.AVILoad(argument);
    return Flow::ReadOn;
}

Flow squeezeIn(MainWindow& m, const std::string& argument)
{
    m.MMControl1.command("Close");
    m.MMControl1.command("stop");
    m.EffectA(argument);
    return Flow::ReadOn;
}

Flow shrinkIn(MainWindow& m, const std::string& argument)
{
    m.EffectB(argument);
    return Flow::ReadOn;
}

Flow cutIn(MainWindow& m, const std::string& argument)
{
    m.MMControl1.command("Close");
    m.MMControl1.command("stop");
    m.MMControl1.setPropertyById(14, false);
    m.CGLoad(argument);
    return Flow::ReadOn;
}

Flow turnIn(MainWindow& m, const std::string& argument)
{
    m.EffectC(argument);
    return Flow::ReadOn;
}

Flow playSound(MainWindow& m, const std::string& argument)
{
    m.SoundSE(argument);
    return Flow::ReadOn;
}

Flow playVoice(MainWindow& m, const std::string& argument)
{
    m.SoundSE(argument, platform::SoundKind::Voices);
    return Flow::ReadOn;
}

Flow loopSound(MainWindow& m, const std::string& argument)
{
    m.SoundSELoop(argument);
    return Flow::ReadOn;
}

Flow playMusic(MainWindow& m, const std::string& argument)
{
    m.SoundBGM(argument);
    return Flow::ReadOn;
}

// Looping music is the last step of its click: the page stays.
Flow loopMusic(MainWindow& m, const std::string& argument)
{
    m.SoundBGMLoop(argument);
    return Flow::Stop;
}

// Reading goes on after the label; without one, the file is at its end and reading stops.
Flow jump(MainWindow& m, const std::string& argument)
{
    if (!m.SeekLabel(argument))
        return Flow::Stop;
    m.noteLabelReached(argument);
    return Flow::ReadOn;
}

Flow offerChoice(MainWindow& m, const std::string&)
{
    m.ShowChoices();
    return Flow::Stop;
}

Flow finish(MainWindow& m, const std::string& argument)
{
    m.Finish(argument);
    return Flow::ReadOn;
}

Flow savePoint(MainWindow& m, const std::string& argument)
{
    m.SaveDeal(argument);
    return Flow::ReadOn;
}

// A scene marker during a replay: either the end of the replayed scene (the title menu
// takes over and the click ends) or another marker, after which the read-on button is
// hidden and reading goes on.
Flow sceneMarker(MainWindow& m, const std::string& argument)
{
    if (!m.Check(argument))
        return Flow::Stop;
    m.ui.imgAhead->hide();
    m.ui.imgAhead->setEnabled(false);
    return Flow::ReadOn;
}

Flow endOfStory(MainWindow& m, const std::string&)
{
    m.ui.imgAhead->hide();
    m.endStory();
    m.StopAllSound();
    m.switchScreen(&EngineState::titleMode);
    return Flow::Stop;
}

const CommandRow commandTable[] = {
    {'k', movieRepeating, stopRepeat, stop},
    {'l', movieRepeating, stop, repeatMovie},
    {'g', nullptr, playMovie, nullptr},
    {'a', nullptr, squeezeIn, nullptr},
    {'b', nullptr, shrinkIn, nullptr},
    {'c', nullptr, cutIn, nullptr},
    {'d', nullptr, turnIn, nullptr},
    {'v', voicesOn, playVoice, stop},
    {'n', soundEffectsOn, playSound, stop},
    {'r', soundEffectsOn, loopSound, stop},
    {'x', musicOn, playMusic, stop},
    {'y', musicOn, loopMusic, stop},
    {'j', nullptr, jump, nullptr},
    {'s', replaying, stop, offerChoice},
    {'f', nullptr, finish, nullptr},
    {'p', nullptr, savePoint, nullptr},
    {'h', replaying, sceneMarker, readOn},
    {'E', nullptr, endOfStory, nullptr},
};

} // namespace

// Runs one command line (the text after the full stop). An empty command is the page end.
// The letter is the first byte; the second is a separator that is never looked at; the
// argument is the rest, verbatim. Letters without a meaning are passed over.
MainWindow::Flow MainWindow::RunCommand(const std::string& commandText)
{
    if (commandText.empty())
        return Flow::Stop;
    const char letter = commandText[0];
    const std::string argument = commandText.size() > 2 ? commandText.substr(2) : std::string();
    for (const CommandRow& row : commandTable) {
        if (row.letter != letter)
            continue;
        const bool holds = row.condition == nullptr || row.condition(*this);
        return (holds ? row.whenTrue : row.whenFalse)(*this, argument);
    }
    return Flow::ReadOn;
}
