#pragma once

#include <cstddef>
#include <filesystem>
#include <list>
#include <mutex>
#include <optional>

#include "platform/files/file_stamp.h"

namespace platform {

// What was made from files (a decoded picture, a converted sound), kept under each file's
// path and stamp, newest first, within a bound in bytes: what passes it goes, oldest first,
// and something larger than the bound is never kept. A file changed on disk has another
// stamp and is not found. Values are handed out by copy (share them: QImage, shared_ptr).
// For any thread.
template <typename Value, typename SizeOf>
class StampedCache {
public:
    explicit StampedCache(std::size_t maxBytes, SizeOf sizeOf = {}) : bound(maxBytes), sizeOf(sizeOf) {}

    std::optional<Value> find(const std::filesystem::path& file, const FileStamp& stamp)
    {
        const std::lock_guard lock(mutex);
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            if (entry->file == file && entry->stamp == stamp) {
                entries.splice(entries.begin(), entries, entry);
                return entries.front().value;
            }
        }
        return std::nullopt;
    }

    void add(const std::filesystem::path& file, const FileStamp& stamp, Value value)
    {
        const std::lock_guard lock(mutex);
        if (sizeOf(value) > bound)
            return;
        std::erase_if(entries, [&](const Entry& entry) { return entry.file == file; });
        entries.push_front({file, stamp, std::move(value)});
        trim();
    }

    std::size_t maxBytes()
    {
        const std::lock_guard lock(mutex);
        return bound;
    }

    // A new bound; what passes it goes at once, oldest first.
    void setMaxBytes(std::size_t bytes)
    {
        const std::lock_guard lock(mutex);
        bound = bytes;
        trim();
    }

    std::size_t bytes()
    {
        const std::lock_guard lock(mutex);
        std::size_t total = 0;
        for (const Entry& entry : entries)
            total += sizeOf(entry.value);
        return total;
    }

private:
    void trim()
    {
        std::size_t total = 0;
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            total += sizeOf(entry->value);
            if (total > bound) {
                entries.erase(entry, entries.end());
                break;
            }
        }
    }

    struct Entry {
        std::filesystem::path file;
        FileStamp stamp;
        Value value;
    };
    std::size_t bound;
    SizeOf sizeOf;
    std::mutex mutex;
    std::list<Entry> entries;
};

} // namespace platform
