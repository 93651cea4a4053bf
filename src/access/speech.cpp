#include "access/speech.h"

#include <QLocale>
#include <QTextToSpeech>
#include <algorithm>

#include "platform/text.h"

namespace a11y {

namespace {

class DesktopSpeech : public Speech {
public:
    QString unusable() override
    {
        if (!engine) {
            if (QTextToSpeech::availableEngines().isEmpty())
                return noService();
            engine = std::make_unique<QTextToSpeech>();
            // The service tells of an utterance's beginning and end later than it is asked:
            // what has been said but not yet begun counts as being spoken, and the end of
            // an utterance cut off for it does not end it.
            QObject::connect(engine.get(), &QTextToSpeech::stateChanged, engine.get(),
                             [this](QTextToSpeech::State now) {
                                 if (now != QTextToSpeech::Ready)
                                     starting = false;
                             });
        }
        if (engine->state() == QTextToSpeech::Error)
            return noService();
        const QList<QLocale> locales = engine->availableLocales();
        const auto japanese = std::find_if(locales.begin(), locales.end(), [](const QLocale& l) {
            return l.language() == QLocale::Japanese;
        });
        if (japanese == locales.end())
            return platform::qtext(QT_TRANSLATE_NOOP(
                "vnplayer", "Reading aloud needs a Japanese voice, and the speech service has none."));
        engine->setLocale(*japanese);
        return {};
    }

    void say(const QString& text) override
    {
        engine->stop();
        engine->say(text);
        starting = true;
    }
    void stop() override
    {
        starting = false;
        if (engine)
            engine->stop();
    }
    bool speaking() const override
    {
        return starting || (engine && engine->state() == QTextToSpeech::Speaking);
    }
    void setRate(double rate) override
    {
        if (engine)
            engine->setRate(rate);
    }
    void setVolume(double volume) override
    {
        if (engine)
            engine->setVolume(volume);
    }

private:
    static QString noService()
    {
        return platform::qtext(QT_TRANSLATE_NOOP(
            "vnplayer", "Reading aloud needs a speech service (speech-dispatcher), and none answered."));
    }

    std::unique_ptr<QTextToSpeech> engine;
    bool starting = false;
};

} // namespace

std::unique_ptr<Speech> desktopSpeech()
{
    return std::make_unique<DesktopSpeech>();
}

} // namespace a11y
