#pragma once

#include "platform/files/atomic_file.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

// Record files written with their flushes to the disk off the caller's thread. The flush
// that makes a replacement survive a power cut takes milliseconds to tens of milliseconds
// on a real disk; a picture command that marks the picture as seen must not wait for it
// before the page is drawn.
//
// replace() writes the new content to its temporary file at once, on the caller's thread,
// so a full disk or a read-only folder fails there as a direct write would. The flush and
// the rename follow on a worker thread, in the order the replacements were made. Until a
// replacement is in place, pendingContent() gives its bytes, so a reader of the record
// sees the latest content at every moment. The destructor completes every replacement
// still queued.
class WriteBehind {
public:
    // Called on the worker thread with the message of a replacement that failed in its
    // last step (the flush or the rename); the old file is then left as it was.
    using FailureReport = std::function<void(const std::string& message)>;

    explicit WriteBehind(FailureReport report);
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // Throws FileAccessError when the temporary file cannot be made or filled.
    void replace(const std::filesystem::path& target, std::string_view bytes,
                 std::string_view gamePathForMessages);

    // The content a queued replacement of the target will put in place, if one is queued.
    std::optional<std::string> pendingContent(const std::filesystem::path& target) const;

    // Waits until every replacement made so far is in place (or has failed).
    void finish();

private:
    struct Job {
        FileReplacement replacement;
        std::uint64_t number;
    };
    struct Pending {
        std::string bytes;
        std::uint64_t number; // of the latest replacement of that target
    };

    void work();

    FailureReport report;
    mutable std::mutex lock;
    std::condition_variable changed;
    std::deque<Job> queue;
    std::map<std::filesystem::path, Pending> pending;
    std::uint64_t made = 0;
    std::uint64_t done = 0;
    bool stopping = false;
    std::thread worker;
};

} // namespace platform
