#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "shell/story_watch.h"

namespace platform {
class WriteBehind;
}

namespace reading {

// Which pages of one game have been shown, in any play of it. Kept in a file of the user's
// data folder (never in the game folder), one file a game:
//
//   vnplayer read pages 1
//   <offset of the page's first line> <its line hash, 16 hex digits>
//   ...
//
// A file that is missing, empty or damaged counts as nothing read; it is written whole and
// atomically at the next save (its flush to the disk on a worker thread). A file that cannot
// be written is reported once on standard error; the pages stay marked for this run.
class ReadPages {
public:
    explicit ReadPages(std::filesystem::path file);
    ~ReadPages();
    ReadPages(const ReadPages&) = delete;
    ReadPages& operator=(const ReadPages&) = delete;

    bool contains(const PageKey& page) const { return pages.count(page) != 0; }
    // Marks a page read; true when it was not read before.
    bool mark(const PageKey& page);
    std::size_t size() const { return pages.size(); }

    // Writes the file when pages were marked since it was last written.
    void save();
    // Waits until what was saved is on the disk.
    void finish();

    const std::filesystem::path& file() const { return path; }

    // The file's content for a set of pages, and the set a content holds (nothing for a
    // damaged one).
    static std::string format(const std::set<PageKey>& pages);
    static std::set<PageKey> parse(const std::string& content);

private:
    void warn(const std::string& reason);

    std::filesystem::path path;
    std::set<PageKey> pages;
    bool changed = false;
    bool writable = true;
    std::unique_ptr<std::atomic<bool>> warned;
    std::unique_ptr<platform::WriteBehind> writer;
};

} // namespace reading
