#include "platform/files/atomic_file.h"

#include "platform/errors.h"
#include "platform/files/cp932.h"
#include "platform/text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr mode_t newFileMode = 0644;

[[noreturn]] void throwWriteError(const fs::path& target, std::string_view gamePath,
                                  int errorNumber)
{
    const std::string reason = std::generic_category().message(errorNumber);
    if (gamePath.empty()) {
        throw FileAccessError(
            text(QT_TRANSLATE_NOOP("vnplayer", "Cannot write %1: %2"), {displayPath(target), reason}),
            errorNumber);
    }
    throw FileAccessError(text(QT_TRANSLATE_NOOP("vnplayer", "Cannot write \"%1\" (%2): %3"),
                               {displayGamePath(gamePath), displayPath(target), reason}),
                          errorNumber);
}

// The folder holding the target; "." for a bare file name.
fs::path folderOf(const fs::path& target)
{
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

mode_t modeFor(const fs::path& target)
{
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0)
        return info.st_mode & 07777;
    return newFileMode;
}

// Writes every byte, going on after short writes and interruptions. Returns 0 or errno.
int writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

std::string temporaryPrefix(const fs::path& target)
{
    return "." + target.filename().native() + ".";
}

// The names mkostemp makes from the prefix: six letters or digits after it.
bool isTemporaryOf(const std::string& name, const std::string& prefix)
{
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(name.begin() + std::ptrdiff_t(prefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Removes the temporary files of earlier writes to the target that were killed before
// their rename. A temporary whose lock cannot be taken belongs to a writer still at work.
void removeLeftovers(const fs::path& target)
{
    const std::string prefix = temporaryPrefix(target);
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folderOf(target), error)) {
        const fs::path& path = entry.path();
        if (!isTemporaryOf(path.filename().native(), prefix))
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
}

// Creates the locked temporary file. A leftover sweep of another writer can remove the new
// file between its creation and the lock; then it is made again.
int createTemporary(std::vector<char>& name, const std::string& pattern)
{
    for (;;) {
        std::copy(pattern.begin(), pattern.end(), name.begin());
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            return -errno;
        struct stat info {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0)
            return fd;
        ::close(fd);
    }
}

} // namespace

FileReplacement::FileReplacement(fs::path target, std::string_view bytes,
                                 std::string_view gamePathForMessages)
    : targetPath(std::move(target))
    , gamePath(gamePathForMessages)
{
    const std::string pattern =
        (folderOf(targetPath) / (temporaryPrefix(targetPath) + "XXXXXX")).native();
    std::vector<char> name(pattern.size() + 1, '\0');
    const int created = createTemporary(name, pattern);
    if (created < 0)
        throwWriteError(targetPath, gamePath, -created);
    fd = created;
    temporaryName = name.data();
    int error = writeAll(fd, bytes);
    if (error == 0 && ::fchmod(fd, modeFor(targetPath)) != 0)
        error = errno;
    if (error != 0) {
        discard();
        throwWriteError(targetPath, gamePath, error);
    }
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : targetPath(std::move(other.targetPath))
    , gamePath(std::move(other.gamePath))
    , temporaryName(std::move(other.temporaryName))
    , fd(std::exchange(other.fd, -1))
{
}

FileReplacement::~FileReplacement()
{
    discard();
}

void FileReplacement::discard()
{
    if (fd < 0)
        return;
    ::unlink(temporaryName.c_str());
    ::close(std::exchange(fd, -1));
}

void FileReplacement::complete()
{
    int error = ::fsync(fd) != 0 ? errno : 0;
    if (error == 0 && ::rename(temporaryName.c_str(), targetPath.c_str()) != 0)
        error = errno;
    if (error != 0) {
        discard();
        throwWriteError(targetPath, gamePath, error);
    }
    // Renamed: the lock goes with the descriptor, and nothing is left to remove.
    ::close(std::exchange(fd, -1));
    syncFolder(folderOf(targetPath));
    removeLeftovers(targetPath);
}

void writeFileAtomically(const fs::path& target, std::string_view bytes,
                         std::string_view gamePathForMessages)
{
    FileReplacement(target, bytes, gamePathForMessages).complete();
}

void syncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace platform
