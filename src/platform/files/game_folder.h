#pragma once

#include <QHash>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <array>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class WriteBehind;

// The game's folder on the disk, and the way from the Windows-style names the game uses
// ("\data\007.jpg", "midi\03.mid", code page 932 bytes) to real paths. Each component is
// matched without regard to case and in Unicode NFC, against entry names stored either as
// UTF-8 or as raw code page 932 bytes. A path is always taken from the game folder, with
// or without a leading "\".
//
// Each folder's entries are read once and kept; a name not found in the kept list causes
// one fresh read of that folder before the name counts as missing. Not thread-safe: use
// from the GUI thread only.
class GameFolder {
public:
    explicit GameFolder(std::filesystem::path root);

    const std::filesystem::path& root() const { return rootPath; }

    // The real path of the existing entry the game path names. Throws FileNotFoundError
    // naming the game path and the folder searched if it does not exist or a folder on
    // its way is not a folder.
    std::filesystem::path resolve(std::string_view gamePath) const;

    // The real path to write the file the game path names: its folder must exist (found as
    // resolve does); the file itself is the matching entry if there is one, else the last
    // name as given, stored as UTF-8.
    std::filesystem::path resolveForWrite(std::string_view gamePath) const;

    // Where the record files of this folder are written, if not directly: the readers of
    // the records then see the content still waiting to be put in place.
    void setWriteBehind(WriteBehind* writes) { recordWrites = writes; }
    WriteBehind* writeBehind() const { return recordWrites; }

    // Keeps the game's record files (state.dat, save1.dat … save6.dat, cgmode.dat,
    // endlist.dat) in `folder` instead of the game folder; every other file is still
    // found in the game folder. A non-empty `problem` says why that folder cannot be
    // used (it could not be made): a record is then read from the game folder, where it
    // was shipped, and writing one fails with the problem.
    void keepRecordsIn(std::filesystem::path folder, std::string problem = {});

    // What to do when the system refuses to let a record be written in the game folder
    // (it is read-only): `move` moves the records elsewhere (keepRecordsIn), and the write
    // is then made again there.
    using RecordsRefused = std::function<void(GameFolder& folder)>;
    void setRecordsRefused(RecordsRefused move) { recordsRefused = std::move(move); }
    // Whether a refused record may move: there is somewhere to move it, the records are
    // still in the game folder, and none has been written there yet. Once a record has been
    // written in place (recordWritten), the records stay where they are: a folder that
    // turns read-only later fails the next write.
    bool recordsCanMove() const;
    // Called by the record writer after a refusal, when recordsCanMove: moves the records.
    void moveRecordsOut();
    void recordWritten() { recordsSettled = true; }
    // The folder the records are in: the game folder unless moved.
    const std::filesystem::path& recordsFolder() const;

    // The names of the game's record files, as the game writes them.
    static constexpr std::array<std::string_view, 9> recordNames = {
        "state.dat", "save1.dat", "save2.dat",  "save3.dat",  "save4.dat",
        "save5.dat", "save6.dat", "cgmode.dat", "endlist.dat"};
    // Whether a game path names one of the record files.
    static bool isRecord(std::string_view gamePath);

    // Forgets every folder's entries read so far: the next look reads them afresh (the
    // folder's files were replaced from outside, as for another game).
    void forgetEntries() { indexes.clear(); }

private:
    struct Entry {
        QString name;        // decoded and in NFC
        std::string onDisk;  // the entry's name as the file system holds it
    };
    using FolderIndex = QHash<QString, std::vector<Entry>>;

    std::filesystem::path resolveFolder(const std::filesystem::path& base,
                                        const std::vector<QString>& components,
                                        std::size_t count, std::string_view gamePath) const;
    // The folder a game path is looked up in: the records folder for a record, once moved.
    const std::filesystem::path& baseFor(std::string_view gamePath, bool forWrite) const;
    std::optional<std::string> findEntry(const std::filesystem::path& folder,
                                         const QString& component,
                                         std::string_view gamePath) const;
    static FolderIndex scanFolder(const std::filesystem::path& folder,
                                  std::string_view gamePath);
    static std::optional<std::string> lookup(const FolderIndex& index,
                                             const QString& component);

    std::filesystem::path rootPath;
    std::filesystem::path movedRecords;
    std::string movedRecordsProblem;
    RecordsRefused recordsRefused;
    bool recordsSettled = false;
    mutable std::unordered_map<std::string, FolderIndex> indexes;
    WriteBehind* recordWrites = nullptr;
};

} // namespace platform
