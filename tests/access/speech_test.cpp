#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <thread>

#include "access/speech.h"

// The desktop speech over an engine that only records what it is asked, on which thread, and
// whose start can be held as a hung speech service holds it.

namespace {

// A guard against a test that would otherwise hang: what waits here gives up after it.
constexpr auto hangGuard = std::chrono::seconds(60);

// What the engine saw, shared with the test; it outlives the engine.
struct Probe {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<QString> calls;
    QString problem;
    bool holdStart = false;
    bool released = false;
    bool inStart = false;
    bool made = false;
    bool destroyed = false;
    std::thread::id madeOn, destroyedOn;

    template <typename Predicate>
    bool waitFor(Predicate done)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, hangGuard, done);
    }
    void update(const std::function<void()>& change)
    {
        std::lock_guard lock(mutex);
        change();
        changed.notify_all();
    }
    void release()
    {
        update([this] { released = true; });
    }
};

class FakeEngine : public a11y::SpeechEngine {
public:
    explicit FakeEngine(std::shared_ptr<Probe> probe) : probe(std::move(probe))
    {
        this->probe->update([this] {
            this->probe->made = true;
            this->probe->madeOn = std::this_thread::get_id();
        });
    }
    ~FakeEngine() override
    {
        probe->update([this] {
            probe->destroyed = true;
            probe->destroyedOn = std::this_thread::get_id();
        });
    }

    QString start() override
    {
        record("start");
        std::unique_lock lock(probe->mutex);
        probe->inStart = true;
        probe->changed.notify_all();
        // Held until the test lets go: a service that does not answer.
        probe->changed.wait(lock, [this] { return !probe->holdStart || probe->released; });
        return probe->problem;
    }
    void say(const QString& text) override
    {
        record("say " + text);
        // Begun and said to its end at once.
        speakingChanged(true);
        speakingChanged(false);
    }
    void stop() override { record("stop"); }
    void setRate(double rate) override { record("rate " + QString::number(rate)); }
    void setVolume(double volume) override { record("volume " + QString::number(volume)); }

private:
    void record(const QString& call)
    {
        probe->update([&] { probe->calls.push_back(call); });
    }

    std::shared_ptr<Probe> probe;
};

a11y::SpeechEngineMaker fakeEngine(const std::shared_ptr<Probe>& probe)
{
    return [probe] { return std::make_unique<FakeEngine>(probe); };
}

int threadsOfThisProcess()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

TEST(Speech, NothingRunsBeforeReadingAloudIsTurnedOn)
{
    auto probe = std::make_shared<Probe>();
    const int before = threadsOfThisProcess();
    {
        std::unique_ptr<a11y::Speech> speech = a11y::desktopSpeech(fakeEngine(probe));
        speech->setRate(0.5);
        speech->say(QStringLiteral("あ"));
        speech->stop();
        QCoreApplication::processEvents();
        EXPECT_LE(threadsOfThisProcess(), before);
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(probe->made);
}

TEST(Speech, TheEngineWorksOnAThreadOfItsOwnAndAnswersOnOurs)
{
    auto probe = std::make_shared<Probe>();
    probe->problem = QStringLiteral("no Japanese voice");
    std::unique_ptr<a11y::Speech> speech = a11y::desktopSpeech(fakeEngine(probe));
    std::optional<QString> answer;
    std::thread::id answeredOn;
    speech->check([&](const QString& problem) {
        answer = problem;
        answeredOn = std::this_thread::get_id();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 60000));
    EXPECT_EQ(*answer, "no Japanese voice");
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
    EXPECT_NE(probe->madeOn, std::this_thread::get_id());

    speech->setRate(0.5);
    speech->say(QStringLiteral("ことば"));
    EXPECT_TRUE(speech->speaking());
    // The engine told of the beginning and the end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !speech->speaking(); }, 60000));
    {
        std::lock_guard lock(probe->mutex);
        EXPECT_EQ(probe->calls,
                  (std::vector<QString>{"start", "rate 0.5", "stop", "say ことば"}));
    }
    speech.reset();
    ASSERT_TRUE(probe->waitFor([&] { return probe->destroyed; }));
    EXPECT_EQ(probe->destroyedOn, probe->madeOn);
}

// Released by this watch if the speech's destruction has not returned long after it began,
// so that a destruction that waits for the hung engine fails the test instead of hanging it.
class HangWatch {
public:
    explicit HangWatch(std::shared_ptr<Probe> probe)
        : watch([this, probe = std::move(probe)] {
              std::unique_lock lock(mutex);
              if (!changed.wait_for(lock, hangGuard, [this] { return over; })) {
                  fired = true;
                  probe->release();
              }
          })
    {
    }
    // True when the watch had to release the engine.
    bool end()
    {
        {
            std::lock_guard lock(mutex);
            over = true;
        }
        changed.notify_all();
        watch.join();
        return fired;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool over = false;
    bool fired = false;
    std::thread watch;
};

TEST(Speech, AHungServiceHoldsUpNeitherTheWindowNorItsEnd)
{
    auto probe = std::make_shared<Probe>();
    probe->holdStart = true;
    bool answered = false;
    std::unique_ptr<a11y::Speech> speech = a11y::desktopSpeech(fakeEngine(probe));
    speech->check([&](const QString&) { answered = true; });
    ASSERT_TRUE(probe->waitFor([&] { return probe->inStart; }));
    // Asked of the engine behind its hung start.
    speech->say(QStringLiteral("ことば"));
    speech->stop();
    QCoreApplication::processEvents();

    HangWatch watch(probe);
    speech.reset();
    EXPECT_FALSE(watch.end()) << "the destruction waited for the hung engine";

    // The service answers at last: the thread ends by itself, with nothing more asked of
    // the engine and nothing told to the speech that has gone.
    probe->release();
    ASSERT_TRUE(probe->waitFor([&] { return probe->destroyed; }));
    EXPECT_EQ(probe->destroyedOn, probe->madeOn);
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
    std::lock_guard lock(probe->mutex);
    EXPECT_EQ(probe->calls, std::vector<QString>{"start"});
}

} // namespace
