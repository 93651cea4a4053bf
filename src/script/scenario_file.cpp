#include "script/scenario_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/errors.h"
#include "platform/files/cp932.h"
#include "platform/text.h"

namespace {

// What tells a file's content apart without reading it: a different size or a later
// change time means different bytes.
struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type changed{};
};

// File times tick coarsely: a file changed within the last moments could change again
// without its time moving, so only a file left alone for a while is kept.
bool settled(const FileStamp& stamp)
{
    return std::filesystem::file_time_type::clock::now() - stamp.changed > std::chrono::seconds(2);
}

std::optional<FileStamp> stampOf(const std::filesystem::path& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    const auto changed = std::filesystem::last_write_time(path, error);
    if (error)
        return std::nullopt;
    return FileStamp{size, changed};
}

} // namespace

// Opening reads the whole file and indexes it, unless it is the file read last time and
// has not changed since: a load or a replay reopens the same script, and a 10 MB script
// then costs microseconds instead of a read and an index.
void ScenarioFile::open(const platform::GameFolder& folder, std::string_view name)
{
    close();
    const std::filesystem::path path = folder.resolve(name);
    const std::optional<FileStamp> stamp = stampOf(path);
    if (stamp && path == keptPath && stamp->size == keptSize && stamp->changed == keptChanged) {
        gamePath = name;
        position = 0;
        opened = true;
        return;
    }
    keptPath.clear();
    commandIndex.clear();
    savePointIndex.clear();
    // A stream opens a folder without complaint and then reads nothing from it, which would
    // pass for an empty story.
    std::error_code folderError;
    const auto cannotOpen = [&](int errorNumber) {
        return platform::FileAccessError(platform::text(
            QT_TRANSLATE_NOOP("vnplayer", "Cannot open the scenario file \"%1\" (%2): %3"),
            {platform::displayGamePath(name), platform::displayPath(path), std::strerror(errorNumber)}));
    };
    if (std::filesystem::is_directory(path, folderError))
        throw cannotOpen(EISDIR);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw cannotOpen(errno);
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        throw platform::FileAccessError(
            platform::text(QT_TRANSLATE_NOOP("vnplayer", "Cannot read the scenario file \"%1\" (%2)"),
                           {platform::displayGamePath(name), platform::displayPath(path)}));
    }
    bytes = std::move(content).str();
    gamePath = name;
    position = 0;
    opened = true;
    indexLines();
    if (stamp && settled(*stamp)) {
        keptPath = path;
        keptSize = stamp->size;
        keptChanged = stamp->changed;
    }
}

// The bytes and the index stay for the next open of the same, unchanged file.
void ScenarioFile::close()
{
    opened = false;
    position = 0;
}

std::pair<std::size_t, std::size_t> ScenarioFile::lineBounds(std::size_t from) const
{
    const std::size_t cr = bytes.find('\r', from);
    if (cr == std::string::npos)
        return {bytes.size(), bytes.size()};
    const bool crlf = cr + 1 < bytes.size() && bytes[cr + 1] == '\n';
    return {cr, cr + (crlf ? 2 : 1)};
}

std::string ScenarioFile::readLine()
{
    if (atEnd()) {
        throw platform::EndOfFileError("Input past end of file: the scenario file \"" +
                                       platform::displayGamePath(gamePath) +
                                       "\" ended where another line was needed");
    }
    const auto [end, next] = lineBounds(position);
    std::string line = bytes.substr(position, end - position);
    position = next;
    return line;
}

namespace {

// Moves to the position the index holds for `key`, or to the end of the file.
bool seekIndexed(const std::unordered_map<std::string_view, std::size_t>& index,
                 std::string_view key, std::size_t end, std::size_t& position)
{
    const auto found = index.find(key);
    position = found == index.end() ? end : found->second;
    return found != index.end();
}

} // namespace

bool ScenarioFile::seekAfterCommand(std::string_view commandText)
{
    return seekIndexed(commandIndex, commandText, bytes.size(), position);
}

bool ScenarioFile::seekAfterSavePoint(std::string_view number)
{
    return seekIndexed(savePointIndex, number, bytes.size(), position);
}

// One pass over the file: the first occurrence of every command line (labels) and of
// every save-point line, so that jumps and loads land where a scan from the top would.
void ScenarioFile::indexLines()
{
    const std::string_view all(bytes);
    for (std::size_t at = 0; at < all.size();) {
        const auto [end, next] = lineBounds(at);
        const std::string_view line = all.substr(at, end - at);
        if (!line.empty() && line.front() == '.')
            commandIndex.try_emplace(line.substr(1), next);
        if (line.size() >= 3 && line[1] == 'p' && line[2] == ' ')
            savePointIndex.try_emplace(line.substr(3), next);
        at = next;
    }
}

// A line begins at the start of the file, after a lone CR, or after CR LF; the end of the
// file is a place too (nothing more to read).
bool ScenarioFile::seek(std::size_t offset)
{
    if (!opened || offset > bytes.size())
        return false;
    const bool lineStart = offset == 0 || bytes[offset - 1] == '\r' ||
                           (bytes[offset - 1] == '\n' && offset >= 2 && bytes[offset - 2] == '\r');
    const bool insideCrLf = offset < bytes.size() && offset > 0 && bytes[offset - 1] == '\r' &&
                            bytes[offset] == '\n';
    if (!lineStart || insideCrLf)
        return false;
    position = offset;
    return true;
}

std::size_t ScenarioFile::nextLineAt(std::size_t offset) const
{
    return !opened || offset >= bytes.size() ? bytes.size() : lineBounds(offset).second;
}

std::size_t ScenarioFile::offsetAfterCommand(std::string_view commandText) const
{
    const auto found = commandIndex.find(commandText);
    return found == commandIndex.end() ? bytes.size() : found->second;
}

std::string_view ScenarioFile::lineAt(std::size_t offset) const
{
    if (!opened || offset >= bytes.size())
        return {};
    const std::size_t end = lineBounds(offset).first;
    return std::string_view(bytes).substr(offset, end - offset);
}
