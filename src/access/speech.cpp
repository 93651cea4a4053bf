#include "access/speech.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QTextToSpeech>
#include <QTimer>
#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/text.h"

namespace a11y {

namespace {

QString noService()
{
    return platform::qtext(QT_TRANSLATE_NOOP(
        "vnplayer", "Reading aloud needs a speech service (speech-dispatcher), and none could be started."));
}

class QtSpeechEngine : public SpeechEngine {
public:
    QString start() override
    {
        if (QTextToSpeech::availableEngines().isEmpty())
            return noService();
        if (!engine) {
            engine = std::make_unique<QTextToSpeech>();
            QObject::connect(engine.get(), &QTextToSpeech::stateChanged, engine.get(),
                             [this](QTextToSpeech::State now) {
                                 if (speakingChanged)
                                     speakingChanged(now == QTextToSpeech::Speaking);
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
        return QString();
    }
    void say(const QString& text) override
    {
        if (engine)
            engine->say(text);
    }
    void stop() override
    {
        if (engine)
            engine->stop();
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
    std::unique_ptr<QTextToSpeech> engine;
};

class DesktopSpeech;
struct SpeechLine;

// A request for the engine, run on the speech thread.
using Job = std::function<void(SpeechEngine&, SpeechLine&)>;

// What the window's side and the speech thread share. Either may end first; the last to let
// go of it frees it.
struct SpeechLine {
    std::mutex mutex;
    // The speech thread's receiver of jobs, its loop and its engine, while the loop runs.
    QObject* inbox = nullptr;
    QEventLoop* loop = nullptr;
    SpeechEngine* engine = nullptr;
    // Jobs given before the loop was ready.
    std::vector<Job> early;
    // The window's side, until it is destroyed: what the thread tells goes to its receiver.
    DesktopSpeech* owner = nullptr;
    QObject* answers = nullptr;
};

// Runs a job, unless the window's side has gone: nothing more is asked of the engine then.
void runJob(const Job& job, SpeechEngine& engine, SpeechLine& line)
{
    {
        std::lock_guard lock(line.mutex);
        if (!line.owner)
            return;
    }
    job(engine, line);
}

// Hands `tell` to the window's side on its thread, if it is still there. A call already
// handed over is dropped with the receiver, should the window's side go before it runs.
void tellOwner(SpeechLine& line, std::function<void(DesktopSpeech&)> tell)
{
    std::lock_guard lock(line.mutex);
    if (!line.owner)
        return;
    QMetaObject::invokeMethod(
        line.answers, [owner = line.owner, tell = std::move(tell)] { tell(*owner); },
        Qt::QueuedConnection);
}

void runSpeechThread(std::shared_ptr<SpeechLine> line, SpeechEngineMaker makeEngine);

class DesktopSpeech : public Speech {
public:
    explicit DesktopSpeech(SpeechEngineMaker makeEngine) : makeEngine(std::move(makeEngine))
    {
        line->owner = this;
        line->answers = &answers;
    }

    // The thread is told to quit, not waited for: a service that hangs keeps it until its
    // call returns, and then it ends by itself.
    ~DesktopSpeech() override
    {
        std::lock_guard lock(line->mutex);
        line->owner = nullptr;
        line->early.clear();
        if (line->loop)
            QMetaObject::invokeMethod(
                line->inbox, [loop = line->loop] { loop->quit(); }, Qt::QueuedConnection);
    }

    void check(std::function<void(const QString&)> then) override
    {
        pending = std::move(then);
        if (!started) {
            started = true;
            std::thread(runSpeechThread, line, makeEngine).detach();
        }
        post([](SpeechEngine& engine, SpeechLine& on) {
            tellOwner(on, [problem = engine.start()](DesktopSpeech& speech) {
                speech.answer(problem);
            });
        });
        QTimer::singleShot(answerTimeout, &answers, [this, question = ++asked] {
            if (question == asked)
                answer(platform::qtext(QT_TRANSLATE_NOOP(
                "vnplayer", "Reading aloud needs a speech service (speech-dispatcher), and it does not answer.")));
        });
    }

    void say(const QString& text) override
    {
        post([text](SpeechEngine& engine, SpeechLine&) {
            engine.stop();
            engine.say(text);
        });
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
        post([](SpeechEngine& engine, SpeechLine&) { engine.stop(); });
    }
    bool speaking() const override
    {
        return (starting || serviceSpeaking) && said.isValid() && !said.hasExpired(sayLimit);
    }
    void setRate(double rate) override
    {
        post([rate](SpeechEngine& engine, SpeechLine&) { engine.setRate(rate); });
    }
    void setVolume(double volume) override
    {
        post([volume](SpeechEngine& engine, SpeechLine&) { engine.setVolume(volume); });
    }

    // The first answer counts; a late one after the timeout is dropped.
    void answer(const QString& problem)
    {
        if (auto then = std::exchange(pending, nullptr))
            then(problem);
    }

    // The service tells of an utterance's beginning and end later than it is asked: what has
    // been said but not yet begun counts as being spoken, and the end of an utterance cut off
    // for it does not end it.
    void serviceSpeakingChanged(bool now)
    {
        if (now)
            starting = false;
        serviceSpeaking = now;
    }

private:
    static constexpr int answerTimeout = 10000; // ms

    // Before the first check there is no thread, and no engine to ask anything of.
    void post(Job job)
    {
        if (!started)
            return;
        std::lock_guard lock(line->mutex);
        if (!line->inbox) {
            line->early.push_back(std::move(job));
            return;
        }
        QMetaObject::invokeMethod(
            line->inbox,
            [engine = line->engine, on = line.get(), job = std::move(job)] {
                runJob(job, *engine, *on);
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<SpeechLine> line = std::make_shared<SpeechLine>();
    SpeechEngineMaker makeEngine;
    bool started = false;
    // Receives what the speech thread tells, on the GUI thread.
    QObject answers;
    std::function<void(const QString&)> pending;
    int asked = 0;
    bool starting = false;
    bool serviceSpeaking = false;
    QElapsedTimer said;
    qint64 sayLimit = 0;
};

// The speech thread: makes the engine, runs the jobs until told to quit, and ends the engine
// on the thread it was made on. Everything it uses is its own or in the shared line.
void runSpeechThread(std::shared_ptr<SpeechLine> line, SpeechEngineMaker makeEngine)
{
    QEventLoop loop;
    std::unique_ptr<SpeechEngine> engine = makeEngine();
    // Declared after the engine so that it goes first, with the jobs it has not run.
    QObject inbox;
    engine->speakingChanged = [&on = *line](bool now) {
        tellOwner(on, [now](DesktopSpeech& speech) { speech.serviceSpeakingChanged(now); });
    };
    std::vector<Job> early;
    {
        std::lock_guard lock(line->mutex);
        if (!line->owner)
            return;
        line->inbox = &inbox;
        line->loop = &loop;
        line->engine = engine.get();
        early = std::exchange(line->early, {});
    }
    for (const Job& job : early)
        runJob(job, *engine, *line);
    loop.exec();
    std::lock_guard lock(line->mutex);
    line->inbox = nullptr;
    line->loop = nullptr;
    line->engine = nullptr;
}

} // namespace

std::unique_ptr<SpeechEngine> qtSpeechEngine()
{
    return std::make_unique<QtSpeechEngine>();
}

std::unique_ptr<Speech> desktopSpeech(SpeechEngineMaker makeEngine)
{
    return std::make_unique<DesktopSpeech>(std::move(makeEngine));
}

} // namespace a11y
