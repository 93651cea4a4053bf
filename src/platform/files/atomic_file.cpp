#include "platform/files/atomic_file.h"

#include "platform/errors.h"
#include "platform/files/cp932.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr mode_t newFileMode = 0644;

[[noreturn]] void throwWriteError(const fs::path& target, std::string_view gamePath,
                                  int errorNumber)
{
    std::string name = displayPath(target);
    if (!gamePath.empty())
        name = "\"" + displayGamePath(gamePath) + "\" (" + name + ")";
    throw FileAccessError("Cannot write " + name + ": "
                          + std::generic_category().message(errorNumber));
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

// Fills the temporary file and closes it. Returns 0 or the errno of the first failure;
// the descriptor is closed either way.
int fillAndClose(int fd, std::string_view bytes, mode_t mode)
{
    int error = writeAll(fd, bytes);
    if (error == 0 && ::fchmod(fd, mode) != 0)
        error = errno;
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

// Makes the rename itself durable. A failure here loses nothing the caller can act on.
void syncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

void writeFileAtomically(const fs::path& target, std::string_view bytes,
                         std::string_view gamePathForMessages)
{
    const fs::path folder = folderOf(target);
    const std::string pattern =
        (folder / ("." + target.filename().native() + ".XXXXXX")).native();
    std::vector<char> tempName(pattern.begin(), pattern.end());
    tempName.push_back('\0');

    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0)
        throwWriteError(target, gamePathForMessages, errno);
    int error = fillAndClose(fd, bytes, modeFor(target));
    if (error == 0 && ::rename(tempName.data(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(tempName.data());
        throwWriteError(target, gamePathForMessages, error);
    }
    syncFolder(folder);
}

} // namespace platform
