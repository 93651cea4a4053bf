#include "reading/read_pages.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/errors.h"
#include "platform/files/write_behind.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace reading {

namespace {

const std::string header = "vnplayer read pages 1";

// Says once, whichever thread finds a fault first, that the pages read cannot be kept.
void reportUnkept(std::atomic<bool>& warned, const fs::path& file, const std::string& reason)
{
    if (warned.exchange(true))
        return;
    std::fprintf(stderr, "vnplayer: %s\n",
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

} // namespace

ReadPages::ReadPages(fs::path file)
    : path(std::move(file)), warned(std::make_unique<std::atomic<bool>>(false))
{
    std::ifstream in(path, std::ios::binary);
    if (in)
        pages = parse({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    // The worker reports a failed flush or rename.
    writer = std::make_unique<platform::WriteBehind>(
        [flag = warned.get(), at = path](const std::string& message) {
            reportUnkept(*flag, at, message);
        });
}

ReadPages::~ReadPages()
{
    save();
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
    changed = false;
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

void ReadPages::finish()
{
    writer->finish();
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

std::set<PageKey> ReadPages::parse(const std::string& content)
{
    std::istringstream in(content);
    std::string line;
    if (!std::getline(in, line) || line != header)
        return {};
    std::set<PageKey> pages;
    while (std::getline(in, line)) {
        const std::size_t space = line.find(' ');
        PageKey page;
        if (space == std::string::npos || line.size() - space != 17 ||
            !parseField(std::string_view(line).substr(0, space), 10, page.offset) ||
            !parseField(std::string_view(line).substr(space + 1), 16, page.lineHash))
            return {};
        pages.insert(page);
    }
    return pages;
}

} // namespace reading
