#include "access/speech.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QPointer>
#include <QTextToSpeech>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "platform/text.h"

namespace a11y {

namespace {

// The speech service, on the speech thread. Everything reaches it as a queued call.
class SpeechWorker : public QObject {
    Q_OBJECT
public:
    // Reaches the service and looks for a Japanese voice.
    void start()
    {
        if (QTextToSpeech::availableEngines().isEmpty())
            return emit checked(noService());
        if (!engine) {
            engine = new QTextToSpeech(this);
            connect(engine, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State now) {
                emit speakingChanged(now == QTextToSpeech::Speaking);
            });
        }
        if (engine->state() == QTextToSpeech::Error)
            return emit checked(noService());
        const QList<QLocale> locales = engine->availableLocales();
        const auto japanese = std::find_if(locales.begin(), locales.end(), [](const QLocale& l) {
            return l.language() == QLocale::Japanese;
        });
        if (japanese == locales.end())
            return emit checked(platform::qtext(QT_TRANSLATE_NOOP(
                "vnplayer", "Reading aloud needs a Japanese voice, and the speech service has none.")));
        engine->setLocale(*japanese);
        emit checked(QString());
    }
    void say(const QString& text)
    {
        if (!engine)
            return;
        engine->stop();
        engine->say(text);
    }
    void stop()
    {
        if (engine)
            engine->stop();
    }
    void setRate(double rate)
    {
        if (engine)
            engine->setRate(rate);
    }
    void setVolume(double volume)
    {
        if (engine)
            engine->setVolume(volume);
    }

    static QString noService()
    {
        return platform::qtext(QT_TRANSLATE_NOOP(
            "vnplayer", "Reading aloud needs a speech service (speech-dispatcher), and none could be started."));
    }

signals:
    void checked(const QString& problem);
    void speakingChanged(bool speaking);

private:
    QTextToSpeech* engine = nullptr;
};

class DesktopSpeech : public Speech {
public:
    DesktopSpeech()
    {
        worker->moveToThread(thread);
        QObject::connect(thread, &QThread::finished, worker, &QObject::deleteLater);
        QObject::connect(worker, &SpeechWorker::checked, &answers, [this](const QString& problem) {
            answer(problem);
        });
        QObject::connect(worker, &SpeechWorker::speakingChanged, &answers, [this](bool now) {
            // The service tells of an utterance's beginning and end later than it is asked:
            // what has been said but not yet begun counts as being spoken, and the end of
            // an utterance cut off for it does not end it.
            if (now)
                starting = false;
            serviceSpeaking = now;
        });
        thread->start();
    }

    ~DesktopSpeech() override
    {
        thread->quit();
        // A service that hangs keeps its thread; the program ends without waiting for it.
        if (!thread->wait(2000))
            return;
        delete thread;
    }

    void check(std::function<void(const QString&)> then) override
    {
        pending = std::move(then);
        QMetaObject::invokeMethod(worker, &SpeechWorker::start, Qt::QueuedConnection);
        QTimer::singleShot(answerTimeout, &answers, [this, question = ++asked] {
            if (question == asked)
                answer(platform::qtext(QT_TRANSLATE_NOOP(
                "vnplayer", "Reading aloud needs a speech service (speech-dispatcher), and it does not answer.")));
        });
    }

    void say(const QString& text) override
    {
        QMetaObject::invokeMethod(worker, [w = worker, text] { w->say(text); }, Qt::QueuedConnection);
        starting = true;
        // A service that never tells of the end (no sound device) holds nothing up for
        // longer than the text could take to be said slowly.
        sayLimit = 3000 + 400 * static_cast<qint64>(text.size());
        said.start();
    }
    void stop() override
    {
        starting = false;
        serviceSpeaking = false;
        QMetaObject::invokeMethod(worker, [w = worker] { w->stop(); }, Qt::QueuedConnection);
    }
    bool speaking() const override
    {
        return (starting || serviceSpeaking) && said.isValid() && !said.hasExpired(sayLimit);
    }
    void setRate(double rate) override
    {
        QMetaObject::invokeMethod(worker, [w = worker, rate] { w->setRate(rate); }, Qt::QueuedConnection);
    }
    void setVolume(double volume) override
    {
        QMetaObject::invokeMethod(worker, [w = worker, volume] { w->setVolume(volume); },
                                  Qt::QueuedConnection);
    }

private:
    static constexpr int answerTimeout = 10000; // ms

    // The first answer counts; a late one after the timeout is dropped.
    void answer(const QString& problem)
    {
        if (auto then = std::exchange(pending, nullptr))
            then(problem);
    }

    QThread* thread = new QThread;
    SpeechWorker* worker = new SpeechWorker;
    // Receives the worker's signals on the GUI thread.
    QObject answers;
    std::function<void(const QString&)> pending;
    int asked = 0;
    bool starting = false;
    bool serviceSpeaking = false;
    QElapsedTimer said;
    qint64 sayLimit = 0;
};

} // namespace

std::unique_ptr<Speech> desktopSpeech()
{
    return std::make_unique<DesktopSpeech>();
}

} // namespace a11y

#include "speech.moc"
