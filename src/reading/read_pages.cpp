#include "reading/read_pages.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/files/write_behind.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace reading {

namespace {

const std::string header = "vnplayer read pages 1";
constexpr std::size_t hashDigits = 16;

// Says once, whichever thread finds a fault first, that the pages read cannot be kept.
void reportUnkept(std::atomic<bool>& warned, const fs::path& file, const std::string& reason)
{
    if (warned.exchange(true))
        return;
    std::fprintf(
        stderr, "vnplayer: %s\n",
        platform::text(QT_TRANSLATE_NOOP("vnplayer", "The pages read cannot be kept in %1: %2"),
                       {file.string(), reason})
            .c_str());
}

// A whole field of digits in the given base, nothing else.
template <typename Number>
bool parseField(std::string_view text, int base, Number& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// One page line: the offset in decimal, one space, the hash in 16 hex digits.
bool parseLine(std::string_view line, PageKey& page)
{
    const std::size_t space = line.find(' ');
    return space != std::string_view::npos && line.size() - space - 1 == hashDigits &&
           parseField(line.substr(0, space), 10, page.offset) &&
           parseField(line.substr(space + 1), 16, page.lineHash);
}

// The whole file; an errno on failure (ENOENT for a file that is not there).
int readFile(const fs::path& path, std::string& content)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    char buffer[65536];
    int error = 0;
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0)
            content.append(buffer, static_cast<std::size_t>(count));
        else if (count == 0 || errno != EINTR) {
            error = count == 0 ? 0 : errno;
            break;
        }
    }
    ::close(fd);
    return error;
}

} // namespace

ReadPages::ReadPages(fs::path file, Clock clock)
    : path(std::move(file))
    , now(std::move(clock))
    , warned(std::make_unique<std::atomic<bool>>(false))
{
    load();
    outstandingTimer.setSingleShot(true);
    QObject::connect(&outstandingTimer, &QTimer::timeout, [this] { flush(); });
    // The worker reports a failed flush or rename.
    writer = std::make_unique<platform::WriteBehind>(
        [flag = warned.get(), at = path](const std::string& message) {
            reportUnkept(*flag, at, message);
        });
}

ReadPages::~ReadPages()
{
    flush();
}

// A file that is there but cannot be read is left alone: writing it would lose its pages.
void ReadPages::load()
{
    std::string content;
    const int error = readFile(path, content);
    if (error == ENOENT)
        return;
    if (error != 0)
        return warn(std::strerror(error));
    std::size_t damaged = 0;
    pages = parse(content, &damaged);
    if (damaged == 0)
        return;
    std::fprintf(
        stderr, "vnplayer: %s\n",
        platform::text(QT_TRANSLATE_NOOP("vnplayer", "The pages read in %1: damaged lines skipped: "
                                                     "%2; pages kept: %3"),
                       {path.string(), std::to_string(damaged), std::to_string(pages.size())})
            .c_str());
}

bool ReadPages::mark(const PageKey& page)
{
    const bool fresh = pages.insert(page).second;
    changed = changed || fresh;
    return fresh;
}

void ReadPages::save()
{
    if (!changed || !writable)
        return;
    const auto since = lastWrite ? now() - *lastWrite : saveInterval;
    if (since < saveInterval) {
        if (!outstandingTimer.isActive()) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(saveInterval - since);
            outstandingTimer.start(std::max<int>(1, static_cast<int>(wait.count())));
        }
        return;
    }
    write();
}

void ReadPages::flush()
{
    if (changed && writable)
        write();
}

void ReadPages::finish()
{
    flush();
    writer->finish();
}

void ReadPages::write()
{
    changed = false;
    lastWrite = now();
    outstandingTimer.stop();
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error)
        return warn(error.message());
    try {
        writer->replace(path, format(pages), "");
    } catch (const platform::GameError& failure) {
        warn(failure.what());
    }
}

// After a failure the file is left alone for the rest of the run.
void ReadPages::warn(const std::string& reason)
{
    writable = false;
    reportUnkept(*warned, path, reason);
}

std::string ReadPages::format(const std::set<PageKey>& pages)
{
    std::string out = header + "\n";
    char line[64];
    for (const PageKey& page : pages) {
        std::snprintf(line, sizeof line, "%zu %016" PRIx64 "\n", page.offset, page.lineHash);
        out += line;
    }
    return out;
}

// The header is the first line when the file is whole; a damaged one is skipped as any
// other damaged line is, so that the pages after it still count.
std::set<PageKey> ReadPages::parse(const std::string& content, std::size_t* damaged)
{
    std::set<PageKey> pages;
    std::size_t bad = 0;
    std::string_view rest(content);
    for (bool first = true; !rest.empty(); first = false) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.ends_with('\r')) // a file that went through a Windows editor
            line.remove_suffix(1);
        PageKey page;
        if (parseLine(line, page))
            pages.insert(page);
        else if (!(first && line == header) && !line.empty())
            ++bad;
    }
    if (damaged)
        *damaged = bad;
    return pages;
}

} // namespace reading
