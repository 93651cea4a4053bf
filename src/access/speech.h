#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace a11y {

// What reads the story aloud: the desktop's speech service, or in tests a recorder of what
// would have been said.
class Speech {
public:
    virtual ~Speech() = default;

    // Asks whether reading aloud can be used, and answers on the GUI thread with why not (no
    // speech service, no Japanese voice, no answer) or an empty text when it can. The
    // service is reached only then.
    virtual void check(std::function<void(const QString& problem)> answer) = 0;
    // Says `text`, cutting off whatever was being said.
    virtual void say(const QString& text) = 0;
    virtual void stop() = 0;
    // True from the moment something is said until it has been said to its end or cut off.
    virtual bool speaking() const = 0;
    // -1 slowest to 1 fastest; 0 to 1 loudest.
    virtual void setRate(double rate) = 0;
    virtual void setVolume(double volume) = 0;
};

// The speech service itself, made and used on the speech thread only. Any call may take
// seconds, or never return.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;

    // Reaches the service and looks for a Japanese voice: why reading aloud cannot be used,
    // or an empty text.
    virtual QString start() = 0;
    virtual void say(const QString& text) = 0;
    virtual void stop() = 0;
    virtual void setRate(double rate) = 0;
    virtual void setVolume(double volume) = 0;

    // Told on the speech thread each time the service begins or ends speaking.
    std::function<void(bool speaking)> speakingChanged;
};

using SpeechEngineMaker = std::function<std::unique_ptr<SpeechEngine>()>;

// Qt's text-to-speech (speech-dispatcher on the desktop), in Japanese.
std::unique_ptr<SpeechEngine> qtSpeechEngine();

// The engine on a thread of its own: the service can take seconds to start, or hang, and
// the game must not wait for it. The thread starts with the first check, and the engine is
// made there; until then nothing runs. Destroyed, the speech leaves the thread to end by
// itself once the engine's call in progress returns: nothing waits for it, and the thread
// owns all it touches.
std::unique_ptr<Speech> desktopSpeech(SpeechEngineMaker makeEngine = qtSpeechEngine);

} // namespace a11y
