/*
 * Reads a folder's record files into a RecordSet of path, SHA-256 digest and change time, compares
 * two sets by the newest record that differs, and keeps a data folder's RecordOrigin in a small
 * text file. fillFolder builds a new data folder in one step: it copies each record into a hidden
 * mkdtemp folder beside the target, holds an flock on that folder, writes the origin, syncs, and
 * then renames the folder into place. removeLeftoverFills removes hidden folders whose lock no
 * process holds any more. setAside and removeRecordFolder rename or clear a data folder.
 */
#include "desktop/record_sets.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <limits>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/files/atomic_file.h"
#include "platform/files/cp932.h"
#include "platform/files/game_folder.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace desktop {

namespace {

constexpr const auto& recordNames = platform::GameFolder::recordNames;
// The first line of every origin file; readOrigin rejects a file whose first line differs, so a
// change of format must change this text.
const std::string originHeader = "vnplayer records origin 1";
// Digest of a record that exists but is not a regular file or cannot be read; two such copies
// compare as equal digests.
constexpr const char* unreadable = "?";
// Written for a record the game folder lacks; readOrigin leaves such names out of the map, as a
// RecordSet does.
constexpr const char* absent = "-";

std::int64_t changedAt(const struct stat& info)
{
    // Nanoseconds of the last change, so that close changes still order: 2 s and 500 ns give
    // 2000000500.
    return std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

// The whole file; on failure, nothing and the system's error number in `error`.
std::optional<std::string> fileBytes(const fs::path& path, int* error = nullptr)
{
    int failure = 0;
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        failure = errno;
    char buffer[16384];
    // Reads until end of file; a read interrupted by a signal is retried, and any other error
    // stops the loop with errno kept.
    while (fd >= 0) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0)
            bytes.append(buffer, std::size_t(count));
        else if (count == 0 || errno != EINTR) {
            failure = count == 0 ? 0 : errno;
            break;
        }
    }
    if (fd >= 0)
        ::close(fd);
    // Set on success too, to 0, so a caller never sees a stale number.
    if (error)
        *error = failure;
    if (failure != 0)
        return std::nullopt;
    return bytes;
}

std::string digestOf(const std::string& bytes)
{
    // Lower-case hex, 64 characters, compared as text with the digests kept in origin files.
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

std::string hiddenPrefix(const fs::path& target)
{
    // For a target named "abc" gives ".abc."; mkdtemp adds six characters, which
    // removeLeftoverFills checks by length.
    return "." + target.filename().native() + ".";
}

// Removes what fills of `target` killed half-way left: hidden folders whose lock no
// filler holds any more.
void removeLeftoverFills(const fs::path& target)
{
    const std::string prefix = hiddenPrefix(target);
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(target.parent_path(), error)) {
        const std::string name = entry.path().filename().native();
        // Only names made of the prefix plus exactly six characters, as mkdtemp makes them, are
        // considered.
        if (name.size() != prefix.size() + 6 || !name.starts_with(prefix))
            continue;
        // O_NOFOLLOW makes the open fail on a symbolic link of that name, so no link's target is
        // locked or removed.
        const int fd =
            ::open(entry.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // A lock taken without waiting means no live filler holds the folder; a running fill holds
        // it, so this fails and its folder stays.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            fs::remove_all(entry.path(), error);
        ::close(fd);
    }
}

// Copies one record with its bytes and its time of change. Throws FileAccessError.
void copyRecord(const std::string& name, const RecordCopy& record, const fs::path& copy)
{
    int error = 0;
    const std::optional<std::string> bytes = fileBytes(record.path, &error);
    if (!bytes) {
        throw platform::FileAccessError(
            platform::text(QT_TRANSLATE_NOOP("vnplayer", "Cannot read \"%1\" (%2): %3"),
                           {name, platform::displayPath(record.path), std::strerror(error)}),
            error);
    }
    // Written atomically, then given the source's change time so the copy compares as of the same
    // age; UTIME_OMIT leaves the access time alone.
    platform::writeFileAtomically(copy, *bytes, "");
    const struct timespec times[2] = {
        {0, UTIME_OMIT},
        {time_t(record.written / 1'000'000'000), long(record.written % 1'000'000'000)}};
    ::utimensat(AT_FDCWD, copy.c_str(), times, 0);
}

std::string formatOrigin(const RecordOrigin& origin)
{
    std::string text = originHeader + "\n";
    // The path's bytes are percent-encoded, so spaces, newlines or non-UTF-8 bytes stay one token
    // that readOrigin reads back with >>.
    text +=
        "folder " +
        QByteArray::fromStdString(origin.gameFolder.native()).toPercentEncoding().toStdString() +
        "\n";
    // Every known record name gets a line, in recordNames' order, with "-" for one the game folder
    // lacks.
    for (const std::string_view record : recordNames) {
        const std::string name(record);
        const auto found = origin.records.find(name);
        text += name + " " + (found == origin.records.end() ? absent : found->second) +
                "\n";
    }
    return text;
}

} // namespace

RecordSet readRecordSet(const fs::path& folder)
{
    RecordSet records;
    // Each name is resolved through GameFolder, which finds the file whatever its case; a name
    // that cannot be resolved counts as absent.
    const platform::GameFolder place(folder);
    for (const std::string_view record : recordNames) {
        const std::string name(record);
        fs::path path;
        try {
            path = place.resolve("\\" + name);
        } catch (const platform::GameError&) {
            continue;
        }
        struct stat info {};
        // A name that resolves but that stat cannot reach is left out, like a missing record.
        if (::stat(path.c_str(), &info) != 0)
            continue;
        // A directory or other non-regular file under a record's name is kept with digest "?", so
        // it still counts as present.
        const std::optional<std::string> bytes =
            S_ISREG(info.st_mode) ? fileBytes(path) : std::nullopt;
        records[name] = RecordCopy{path, bytes ? digestOf(*bytes) : unreadable, changedAt(info)};
    }
    return records;
}

RecordDigests digestsOf(const RecordSet& records)
{
    RecordDigests digests;
    for (const auto& [name, copy] : records)
        digests[name] = copy.digest;
    return digests;
}

// E.g. mine holds a (digest x, written 5) and b (digest y, written 9), other holds only a with
// digest x: only b differs, giving 9. With no difference the int64 minimum is returned, which any
// real change time beats.
std::int64_t newestDifferent(const RecordSet& mine, const RecordSet& other)
{
    std::int64_t newest = std::numeric_limits<std::int64_t>::min();
    for (const auto& [name, copy] : mine) {
        const auto there = other.find(name);
        if (there == other.end() || there->second.digest != copy.digest)
            newest = std::max(newest, copy.written);
    }
    return newest;
}

std::optional<RecordOrigin> readOrigin(const fs::path& dataFolder)
{
    // A missing or unreadable file, a wrong header, a missing folder line or any unknown record
    // name each give nothing.
    const std::optional<std::string> text = fileBytes(dataFolder / originFileName);
    if (!text)
        return std::nullopt;
    std::istringstream in(*text);
    std::string line;
    std::string folder;
    if (!std::getline(in, line) || line != originHeader || !(in >> line >> folder) ||
        line != "folder")
        return std::nullopt;
    RecordOrigin origin{
        QByteArray::fromPercentEncoding(QByteArray::fromStdString(folder)).toStdString(), {}};
    std::string name;
    std::string digest;
    while (in >> name >> digest) {
        const bool known =
            std::find(recordNames.begin(), recordNames.end(), name) != recordNames.end();
        if (!known)
            return std::nullopt;
        // "-" entries are left out, matching a RecordSet that lacks the record.
        if (digest != absent)
            origin.records[name] = digest;
    }
    return origin;
}

void writeOrigin(const fs::path& dataFolder, const RecordOrigin& origin)
{
    platform::writeFileAtomically(dataFolder / originFileName, formatOrigin(origin), "");
}

std::optional<std::string> fillFolder(const fs::path& target, const RecordSet& records,
                                      const RecordOrigin& origin)
{
    std::error_code error;
    // Makes the folder of all games on first use; a failure returns its message before anything is
    // made.
    fs::create_directories(target.parent_path(), error);
    if (error)
        return error.message();
    // Cleared before a new hidden folder is made, so leftovers of killed fills do not pile up.
    removeLeftoverFills(target);
    std::string pattern = (target.parent_path() / (hiddenPrefix(target) + "XXXXXX")).native();
    // mkdtemp replaces the six X's in `pattern` itself and creates the folder readable by its
    // owner only.
    if (!::mkdtemp(pattern.data()))
        return std::string(std::strerror(errno));
    const fs::path hidden = pattern;
    // Held until the rename, so that no other filler takes the folder for a leftover.
    const int lock = ::open(hidden.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::flock(lock, LOCK_EX);
    std::optional<std::string> problem;
    try {
        // Each copy keeps the file name the record has in the game folder, case included.
        for (const auto& [name, copy] : records)
            copyRecord(name, copy, hidden / copy.path.filename());
        writeOrigin(hidden, origin);
        // Synced before the rename, so after a crash the renamed folder never appears with
        // contents not yet on disk.
        platform::syncFolder(hidden);
        // The rename names the folder in one step; an existing non-empty target makes it fail, and
        // the failure is returned.
        if (::rename(hidden.c_str(), target.c_str()) != 0)
            problem = std::strerror(errno);
    } catch (const platform::GameError& failure) {
        problem = failure.what();
    }
    // On failure the hidden folder is removed, leaving nothing half-filled; on success the parent
    // is synced so the rename itself lasts.
    if (problem)
        fs::remove_all(hidden, error);
    else
        platform::syncFolder(target.parent_path());
    ::close(lock);
    return problem;
}

void removeRecordFolder(const fs::path& folder)
{
    std::error_code error;
    // Only files found under record names and the origin file are removed; anything else left in
    // the folder keeps it from being removed.
    for (const auto& [name, copy] : readRecordSet(folder))
        fs::remove(copy.path, error);
    fs::remove(folder / originFileName, error);
    fs::remove(folder, error); // only when empty
}

std::optional<fs::path> setAside(const fs::path& folder, std::error_code& error)
{
    // Tries ".older-1" to ".older-999"; a name taken by anything, even a dangling link, is
    // skipped.
    for (int n = 1; n < 1000; ++n) {
        const fs::path aside =
            folder.parent_path() / (folder.filename().native() + ".older-" + std::to_string(n));
        if (fs::exists(fs::symlink_status(aside, error)))
            continue;
        fs::rename(folder, aside, error);
        if (!error)
            return aside;
        // A name taken between the check and the rename is passed over; any other error ends the
        // search with `error` set.
        if (error != std::errc::file_exists && error != std::errc::directory_not_empty)
            return std::nullopt;
    }
    // Reached only when all 999 names are taken.
    error = std::make_error_code(std::errc::file_exists);
    return std::nullopt;
}

} // namespace desktop
