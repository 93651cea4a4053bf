#include "read_ahead/preparer.h"

#include <sys/resource.h>
#include <unistd.h>

namespace read_ahead {

Preparer::Preparer() : worker([this] { run(); }) {}

Preparer::~Preparer()
{
    {
        const std::lock_guard lock(mutex);
        stopping = true;
        waiting.clear();
    }
    wake.notify_all();
    worker.join();
}

void Preparer::request(std::vector<Job> jobs)
{
    {
        const std::lock_guard lock(mutex);
        waiting.assign(std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
    }
    wake.notify_all();
    idle.notify_all();
}

void Preparer::waitUntilIdle()
{
    std::unique_lock lock(mutex);
    idle.wait(lock, [this] { return waiting.empty() && !working; });
}

std::size_t Preparer::done() const
{
    const std::lock_guard lock(mutex);
    return finished;
}

void Preparer::run()
{
    // Linux gives each thread its own nice value: the reader's clicks, the sound and the
    // movies come first, and what is prepared ahead takes the time they leave.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || !waiting.empty(); });
        if (stopping)
            return;
        Job job = std::move(waiting.front());
        waiting.pop_front();
        working = true;
        lock.unlock();
        try {
            job();
        } catch (...) {
            // Whatever could not be prepared is done by the command that needs it, which
            // reports what is wrong.
        }
        lock.lock();
        working = false;
        ++finished;
        if (waiting.empty())
            idle.notify_all();
    }
}

} // namespace read_ahead
