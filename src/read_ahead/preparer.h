#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace read_ahead {

// One worker thread, at a lower priority than the player's own (nice +10), that does the
// work of the latest request only: a new request drops what the one before had not begun,
// so a prediction made stale by the reader (a choice, a jump, a load) costs nothing more.
// The jobs must not touch the window or the game folder: they get files, not game paths.
class Preparer {
public:
    using Job = std::function<void()>;

    Preparer();
    ~Preparer();
    Preparer(const Preparer&) = delete;
    Preparer& operator=(const Preparer&) = delete;

    // Replaces the jobs still waiting with these, done in order.
    void request(std::vector<Job> jobs);
    // Drops the jobs still waiting.
    void cancel() { request({}); }
    // Waits until the jobs requested so far are done or dropped (for tests and benchmarks).
    void waitUntilIdle();
    // How many jobs have been done since the start.
    std::size_t done() const;

private:
    void run();

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> waiting;
    bool working = false;
    bool stopping = false;
    std::size_t finished = 0;
    std::thread worker;
};

} // namespace read_ahead
