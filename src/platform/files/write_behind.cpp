#include "platform/files/write_behind.h"

#include "platform/errors.h"

#include <algorithm>

namespace platform {

WriteBehind::WriteBehind(FailureReport report, Completion completion)
    : report(std::move(report))
    , completion(completion ? std::move(completion)
                            : [](FileReplacement& replacement) { replacement.complete(); })
    , worker([this] { work(); })
{
}

WriteBehind::~WriteBehind()
{
    {
        std::lock_guard guard(lock);
        stopping = true;
    }
    changed.notify_all();
    worker.join();
}

void WriteBehind::replace(const std::filesystem::path& target, std::string_view bytes,
                          std::string_view gamePathForMessages)
{
    FileReplacement replacement(target, bytes, gamePathForMessages);
    // The queued replacement this one supersedes; its temporary file is removed once the
    // lock is let go.
    std::list<Job> superseded;
    {
        std::unique_lock guard(lock);
        for (;;) {
            const auto queued = std::find_if(queue.begin(), queue.end(), [&](const Job& job) {
                return job.replacement.target() == target;
            });
            if (queued != queue.end()) {
                superseded.splice(superseded.end(), queue, queued);
                break;
            }
            if (queue.size() < queueLimit)
                break;
            changed.wait(guard);
        }
        const std::uint64_t number = ++made;
        pending.insert_or_assign(target, Pending{std::string(bytes), number});
        queue.push_back(Job{std::move(replacement), number});
    }
    changed.notify_all();
}

std::optional<std::string> WriteBehind::pendingContent(const std::filesystem::path& target) const
{
    std::lock_guard guard(lock);
    const auto found = pending.find(target);
    if (found == pending.end())
        return std::nullopt;
    return found->second.bytes;
}

void WriteBehind::finish()
{
    std::unique_lock guard(lock);
    const std::uint64_t awaited = made;
    changed.wait(guard, [&] { return done >= awaited; });
}

// Takes the jobs in order until told to stop with nothing left. The queue holds the jobs
// in the order of their numbers, so `done` only grows.
void WriteBehind::work()
{
    std::unique_lock guard(lock);
    for (;;) {
        changed.wait(guard, [&] { return stopping || !queue.empty(); });
        if (queue.empty())
            return;
        std::list<Job> taken;
        taken.splice(taken.end(), queue, queue.begin());
        changed.notify_all(); // room in the queue
        Job& job = taken.front();
        guard.unlock();
        std::optional<std::string> failure;
        try {
            completion(job.replacement);
        } catch (const GameError& error) {
            failure = error.what();
        }
        guard.lock();
        // A later replacement of the same target keeps its own pending content.
        const auto found = pending.find(job.replacement.target());
        if (found != pending.end() && found->second.number == job.number)
            pending.erase(found);
        done = job.number;
        if (failure) {
            guard.unlock();
            report(*failure);
            guard.lock();
        }
        changed.notify_all();
    }
}

} // namespace platform
