#pragma once

// What the fuzz targets share: a scratch folder for the files an input turns into, a
// reader that takes an input apart front to back, and plain file writing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

// LeakSanitizer reads this at start-up. fontconfig, which Qt uses to find fonts, keeps
// caches it never frees; they are the system's, not ours, and reported leaks must be ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace fuzz {

// Stops the run with a message when a property the code under test promises does not hold.
// libFuzzer records the input that got here, as for any crash.
[[noreturn]] inline void broken(const char* what)
{
    std::fprintf(stderr, "fuzz: broken property: %s\n", what);
    std::abort();
}

inline void require(bool holds, const char* what)
{
    if (!holds)
        broken(what);
}

// A folder of the process's own under $TMPDIR (or /tmp), made on first use and removed when
// the process exits normally.
class ScratchFolder {
public:
    explicit ScratchFolder(const char* tag)
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + tag + ".XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr) {
            std::perror("fuzz: mkdtemp");
            std::abort();
        }
        folder = name.data();
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }

    // Removes everything inside the folder, keeping the folder.
    void clear() const { clearExcept({}); }

    // Removes every entry at the top of the folder whose name is not in `keep`.
    void clearExcept(const std::vector<std::string>& keep) const
    {
        std::error_code error;
        std::vector<std::filesystem::path> doomed;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().native();
            if (std::find(keep.begin(), keep.end(), name) == keep.end())
                doomed.push_back(entry.path());
        }
        for (const auto& path : doomed) {
            // A folder left without search permission would stop remove_all.
            std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
            std::filesystem::remove_all(path, error);
        }
    }

private:
    std::filesystem::path folder;
};

// Writes `bytes` to `path`, making the folders on the way.
inline void writeFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Takes an input apart from the front. Every take is bounded by what is left, so any input
// can be read with any sequence of takes.
class InputReader {
public:
    InputReader(const std::uint8_t* data, std::size_t size)
        : rest(reinterpret_cast<const char*>(data), size)
    {
    }

    bool empty() const { return rest.empty(); }
    std::size_t size() const { return rest.size(); }

    // The next byte, or 0 when nothing is left.
    std::uint8_t byte()
    {
        if (rest.empty())
            return 0;
        const auto value = static_cast<std::uint8_t>(rest.front());
        rest.remove_prefix(1);
        return value;
    }

    // Everything up to the first `separator` (which is passed over), or all that is left.
    std::string_view upTo(std::string_view separator)
    {
        const std::size_t at = rest.find(separator);
        const std::string_view taken = rest.substr(0, at);
        rest.remove_prefix(at == std::string_view::npos ? rest.size() : at + separator.size());
        return taken;
    }

    // Whether `separator` occurs in what is left.
    bool holds(std::string_view separator) const
    {
        return rest.find(separator) != std::string_view::npos;
    }

    std::string_view remaining()
    {
        const std::string_view taken = rest;
        rest = {};
        return taken;
    }

private:
    std::string_view rest;
};

// Splits text at every `separator`; the pieces keep everything else.
inline std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    for (;;) {
        const std::size_t at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return pieces;
        text.remove_prefix(at + 1);
    }
}

} // namespace fuzz
