#pragma once

#include "platform/files/atomic_file.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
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
// the rename follow on a worker thread. Until a replacement is in place, pendingContent()
// gives its bytes, so a reader of the record sees the latest content at every moment. The
// destructor completes every replacement still queued.
//
// The queue is bounded, and so are the open files (each queued replacement holds its
// temporary file open): a replacement of a file that is still queued takes the place of
// the queued one, whose temporary file goes at once, so skipping through pages that
// rewrite the same record flushes only its newest content. Distinct files queue up to
// queueLimit; one more waits in replace() until the worker has taken one. Replacements
// land in the order of their latest replace() calls.
class WriteBehind {
  public:
    // Called on the worker thread with the message of a replacement that failed in its
    // last step (the flush or the rename); the old file is then left as it was.
    using FailureReport = std::function<void(const std::string& message)>;
    // Puts a replacement in place (FileReplacement::complete). Tests slow it down.
    using Completion = std::function<void(FileReplacement& replacement)>;

    static constexpr std::size_t queueLimit = 16;

    explicit WriteBehind(FailureReport report, Completion completion = {});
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
    Completion completion;
    mutable std::mutex lock;
    std::condition_variable changed;
    std::list<Job> queue; // at most one job a target, oldest first
    std::map<std::filesystem::path, Pending> pending;
    std::uint64_t made = 0;
    std::uint64_t done = 0;
    bool stopping = false;
    std::thread worker;
};

} // namespace platform
