// Game paths resolved against a folder whose entries are made from the input too.
//
// Input: entry lines, an empty line, then game-path lines. An entry line is a relative
// path with '/' between components; every component becomes a folder, the last a file
// unless the line ends with '/'. Components that no file system takes ("", ".", "..",
// NUL bytes, over 255 bytes) drop the line. Each game path is resolved for reading and for
// writing; a GameError is an expected outcome.

#include "fuzz_support.h"
#include "platform/errors.h"
#include "platform/files/game_folder.h"

#include <optional>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t maxEntries = 16;
constexpr std::size_t maxDepth = 4;
constexpr std::size_t maxGamePaths = 16;
constexpr std::size_t maxNameBytes = 255;

bool usableComponent(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.size() <= maxNameBytes
        && name.find('\0') == std::string_view::npos;
}

// The components of an entry line, or nothing when the line cannot be made.
std::optional<std::vector<std::string_view>> entryComponents(std::string_view line)
{
    if (!line.empty() && line.back() == '/')
        line.remove_suffix(1);
    std::vector<std::string_view> parts = fuzz::split(line, '/');
    if (parts.size() > maxDepth)
        return std::nullopt;
    for (std::string_view part : parts) {
        if (!usableComponent(part))
            return std::nullopt;
    }
    return parts;
}

// Names made only of printable ASCII (no '\', which separates game paths) must resolve to
// exactly themselves: the spelling asked for wins over other spellings of the same key.
bool plainAscii(const std::vector<std::string_view>& parts)
{
    for (std::string_view part : parts) {
        for (char c : part) {
            if (c < 0x20 || c > 0x7E || c == '\\')
                return false;
        }
    }
    return true;
}

struct Entry {
    fs::path relative;
    bool plain;
};

std::vector<Entry> makeEntries(const fs::path& root, const std::vector<std::string_view>& lines)
{
    std::vector<Entry> made;
    for (std::string_view line : lines) {
        const auto parts = entryComponents(line);
        if (!parts)
            continue;
        const bool folder = line.back() == '/';
        fs::path relative;
        for (std::string_view part : *parts)
            relative /= std::string(part);
        std::error_code error;
        fs::create_directories(root / (folder ? relative : relative.parent_path()), error);
        if (error)
            continue; // a file already stands where a folder is wanted
        if (!folder)
            fuzz::writeFile(root / relative, line);
        if (fs::exists(fs::symlink_status(root / relative, error)))
            made.push_back({relative, plainAscii(*parts)});
    }
    return made;
}

bool inside(const fs::path& path, const fs::path& root)
{
    const fs::path relative = path.lexically_normal().lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

void checkResolve(const platform::GameFolder& folder, std::string_view gamePath)
{
    fs::path found;
    try {
        found = folder.resolve(gamePath);
    } catch (const platform::GameError&) {
        return;
    }
    std::error_code error;
    fuzz::require(fs::exists(fs::symlink_status(found, error)), "resolve names an entry");
    fuzz::require(inside(found, folder.root()), "resolve stays in the game folder");
    if (found == folder.root())
        return;
    try {
        fuzz::require(folder.resolveForWrite(gamePath) == found,
                      "resolveForWrite picks the entry resolve finds");
    } catch (const platform::GameError&) {
        fuzz::broken("resolveForWrite fails where resolve succeeds");
    }
}

void checkResolveForWrite(const platform::GameFolder& folder, std::string_view gamePath)
{
    fs::path target;
    try {
        target = folder.resolveForWrite(gamePath);
    } catch (const platform::GameError&) {
        return;
    }
    std::error_code error;
    fuzz::require(fs::is_directory(target.parent_path(), error),
                  "resolveForWrite names a file in an existing folder");
    fuzz::require(target.native().find('\0') == std::string::npos,
                  "resolveForWrite gives no name the system would cut short");
    fuzz::require(target.filename() != "..", "resolveForWrite gives a file name, not a folder's");
    fuzz::require(inside(target, folder.root()), "resolveForWrite stays in the game folder");
}

void checkPlainEntry(const platform::GameFolder& folder, const Entry& entry)
{
    std::string gamePath;
    for (const fs::path& part : entry.relative)
        gamePath += "\\" + part.native();
    try {
        fuzz::require(folder.resolve(gamePath) == folder.root() / entry.relative,
                      "a plain name resolves to itself");
    } catch (const platform::GameError&) {
        fuzz::broken("a plain name that exists is not found");
    }
}

fuzz::ScratchFolder& scratch()
{
    static fuzz::ScratchFolder folder("fuzz_paths");
    return folder;
}

template <typename T>
std::vector<T> firstOf(std::vector<T> items, std::size_t count)
{
    if (items.size() > count)
        items.resize(count);
    return items;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InputReader input(data, size);
    const std::string_view entryPart = input.upTo("\n\n");
    const std::vector<std::string_view> gamePaths =
        firstOf(fuzz::split(input.remaining(), '\n'), maxGamePaths);

    scratch().clear();
    const fs::path root = scratch().path() / "game";
    fs::create_directory(root);
    const std::vector<Entry> entries =
        makeEntries(root, firstOf(fuzz::split(entryPart, '\n'), maxEntries));

    const platform::GameFolder folder(root);
    for (std::string_view gamePath : gamePaths) {
        checkResolve(folder, gamePath);
        checkResolveForWrite(folder, gamePath);
    }
    for (const Entry& entry : entries) {
        if (entry.plain)
            checkPlainEntry(folder, entry);
    }
    return 0;
}
