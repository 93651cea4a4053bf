#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// A file replaced so that a reader sees either the old content or the new, never a part,
// even after a power cut: the bytes go to a temporary file ".<name>.XXXXXX" in the same
// folder, which is flushed to the disk and then renamed over the target.
//
// The work is in two steps so that the slow one can run on another thread. The
// constructor creates and fills the temporary file (the step where a full disk or a
// read-only folder fails); complete() flushes it, renames it over the target and flushes
// the folder. A replacement destroyed before it completed removes its temporary file and
// leaves the target as it was.
//
// A write killed half-way leaves its temporary file behind; each completed replacement
// removes such leftovers of the same target. The writer holds a lock on its temporary file
// until the rename, so a temporary still being written by another process is left alone.
class FileReplacement {
public:
    // Throws FileAccessError naming the game path (when given), the real path and the
    // reason; nothing stays behind then.
    FileReplacement(std::filesystem::path target, std::string_view bytes,
                    std::string_view gamePathForMessages);
    ~FileReplacement();
    FileReplacement(FileReplacement&& other) noexcept;
    FileReplacement& operator=(FileReplacement&&) = delete;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Puts the new content in place. The target keeps its permission bits (a new file gets
    // 0644). Throws FileAccessError; the old file is then left as it was. Call once.
    void complete();

    const std::filesystem::path& target() const { return targetPath; }

private:
    void discard();

    std::filesystem::path targetPath;
    std::string gamePath;
    std::string temporaryName;
    int fd = -1;
};

// Makes the entries of a folder (a rename into it, say) durable. A failure here loses
// nothing the caller can act on.
void syncFolder(const std::filesystem::path& folder);

// Replaces the file at `target` with `bytes` in one go: FileReplacement and complete().
void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string_view gamePathForMessages);

} // namespace platform
