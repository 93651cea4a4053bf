#pragma once

#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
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
// Every readable line counts; a damaged line (or a damaged first line) is skipped, said
// once on standard error, and left out when the file is next written. A missing or empty
// file is nothing read. The file is written whole and atomically (its flush to the disk on
// a worker thread). A file that cannot be read or written is reported once on standard
// error and left as it is; the pages stay marked for this run.
//
// Skipping shows dozens of new pages a second, so save() writes at most once every
// saveInterval; pages marked sooner are outstanding, and go to the file by the first of:
// a save() once the interval has passed, a timer at its end, flush(), or the destructor.
class ReadPages {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds saveInterval{1000};

    // `now` is the clock the interval is measured on; tests give their own.
    explicit ReadPages(std::filesystem::path file, Clock now = std::chrono::steady_clock::now);
    ~ReadPages();
    ReadPages(const ReadPages&) = delete;
    ReadPages& operator=(const ReadPages&) = delete;

    bool contains(const PageKey& page) const { return pages.count(page) != 0; }
    // Marks a page read; true when it was not read before.
    bool mark(const PageKey& page);
    std::size_t size() const { return pages.size(); }

    // Writes the file when pages were marked since it was last written, unless it was
    // written less than saveInterval ago: the pages are then outstanding (see above).
    void save();
    // Writes the outstanding pages now.
    void flush();
    // Pages marked and not yet handed to the file.
    bool outstanding() const { return changed; }
    // Writes the outstanding pages and waits until the file is on the disk.
    void finish();

    const std::filesystem::path& file() const { return path; }

    // The file's content for a set of pages, and the set a content holds: the pages of its
    // readable lines. `damaged`, when given, receives the count of lines that were not.
    static std::string format(const std::set<PageKey>& pages);
    static std::set<PageKey> parse(const std::string& content, std::size_t* damaged = nullptr);

  private:
    void load();
    void write();
    void warn(const std::string& reason);

    std::filesystem::path path;
    Clock now;
    std::set<PageKey> pages;
    bool changed = false;
    bool writable = true;
    // When the file was last written, if it has been.
    std::optional<std::chrono::steady_clock::time_point> lastWrite;
    QTimer outstandingTimer;
    std::unique_ptr<std::atomic<bool>> warned;
    std::unique_ptr<platform::WriteBehind> writer;
};

} // namespace reading
