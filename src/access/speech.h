#pragma once

#include <QString>
#include <memory>

namespace a11y {

// What reads the story aloud: the desktop's speech service, or in tests a recorder of what
// would have been said.
class Speech {
public:
    virtual ~Speech() = default;

    // Why reading aloud cannot be used (no speech service, no Japanese voice); empty when it
    // can. Asked each time reading aloud is turned on; the service is reached only then.
    virtual QString unusable() = 0;
    // Says `text`, cutting off whatever was being said.
    virtual void say(const QString& text) = 0;
    virtual void stop() = 0;
    // True from the moment something is said until it has been said to its end or cut off.
    virtual bool speaking() const = 0;
    // -1 slowest to 1 fastest; 0 to 1 loudest.
    virtual void setRate(double rate) = 0;
    virtual void setVolume(double volume) = 0;
};

// Qt's text-to-speech (speech-dispatcher on the desktop), in Japanese.
std::unique_ptr<Speech> desktopSpeech();

} // namespace a11y
