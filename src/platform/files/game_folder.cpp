#include "platform/files/game_folder.h"

#include "platform/errors.h"
#include "platform/files/cp932.h"
#include "platform/text.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

namespace {

// The components of a game path, "\" and "/" both separating them. The whole name is
// decoded first: a code page 932 trail byte may be 0x5C, which must not split the name.
std::vector<QString> splitGamePath(std::string_view gamePath)
{
    QString text = decodeCp932(gamePath);
    text.replace(QLatin1Char('/'), QLatin1Char('\\'));
    std::vector<QString> components;
    for (const QString& part : text.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        if (part != QLatin1String("."))
            components.push_back(part);
    }
    return components;
}

QString nfc(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

// Names that differ only in case or in Unicode composition share one key.
QString matchKey(const QString& name)
{
    return nfc(name.normalized(QString::NormalizationForm_D).toCaseFolded());
}

std::string missingMessage(std::string_view gamePath, const QString& component,
                           const fs::path& folder)
{
    return text(QT_TRANSLATE_NOOP("vnplayer", "File not found: \"%1\" (looked for \"%2\" in %3)"),
                {displayGamePath(gamePath), component.toStdString(), displayPath(folder)});
}

std::string notFolderMessage(std::string_view gamePath, const fs::path& path)
{
    return text(QT_TRANSLATE_NOOP("vnplayer", "File not found: \"%1\" (%2 is not a folder)"),
                {displayGamePath(gamePath), displayPath(path)});
}

bool entryExists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

bool isFolder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

// The names on disk of a folder's entries, sorted. A folder that is gone reads as empty;
// one that cannot be read is an error.
std::vector<std::string> listFolder(const fs::path& folder, std::string_view gamePath)
{
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error))
        names.push_back(it->path().filename().native());
    if (error && error != std::errc::no_such_file_or_directory
        && error != std::errc::not_a_directory) {
        throw FileAccessError(
            text(QT_TRANSLATE_NOOP("vnplayer", "Cannot read the folder %1 to find \"%2\": %3"),
                 {displayPath(folder), displayGamePath(gamePath), error.message()}));
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

GameFolder::GameFolder(fs::path root)
    : rootPath(std::move(root))
{
}

GameFolder::FolderIndex GameFolder::scanFolder(const fs::path& folder,
                                               std::string_view gamePath)
{
    FolderIndex index;
    for (std::string& onDisk : listFolder(folder, gamePath)) {
        const QString name = nfc(decodeFileName(onDisk));
        index[matchKey(name)].push_back(Entry{name, std::move(onDisk)});
    }
    return index;
}

// Among entries sharing the key, the one spelled exactly as asked wins, else the first in
// sorted order, so the choice never depends on the order the folder lists them.
std::optional<std::string> GameFolder::lookup(const FolderIndex& index,
                                              const QString& component)
{
    const auto found = index.constFind(matchKey(component));
    if (found == index.constEnd())
        return std::nullopt;
    const QString wanted = nfc(component);
    for (const Entry& entry : *found) {
        if (entry.name == wanted)
            return entry.onDisk;
    }
    return found->front().onDisk;
}

// Looks the component up in the kept index of the folder. A miss, or a hit that has since
// vanished from the disk, reads the folder afresh once.
std::optional<std::string> GameFolder::findEntry(const fs::path& folder,
                                                 const QString& component,
                                                 std::string_view gamePath) const
{
    auto [slot, fresh] = indexes.try_emplace(folder.native());
    if (fresh)
        slot->second = scanFolder(folder, gamePath);
    std::optional<std::string> hit = lookup(slot->second, component);
    if (fresh || (hit && entryExists(folder / *hit)))
        return hit;
    slot->second = scanFolder(folder, gamePath);
    return lookup(slot->second, component);
}

fs::path GameFolder::resolveFolder(const fs::path& base, const std::vector<QString>& components,
                                   std::size_t count, std::string_view gamePath) const
{
    fs::path folder = base;
    for (std::size_t i = 0; i < count; ++i) {
        const std::optional<std::string> onDisk = findEntry(folder, components[i], gamePath);
        if (!onDisk)
            throw FileNotFoundError(missingMessage(gamePath, components[i], folder));
        folder /= *onDisk;
        if (!isFolder(folder))
            throw FileNotFoundError(notFolderMessage(gamePath, folder));
    }
    return folder;
}

void GameFolder::keepRecordsIn(fs::path folder, std::string problem)
{
    movedRecords = std::move(folder);
    movedRecordsProblem = std::move(problem);
}

bool GameFolder::recordsCanMove() const
{
    return !recordsSettled && movedRecords.empty() && recordsRefused;
}

void GameFolder::moveRecordsOut()
{
    recordsRefused(*this);
}

const fs::path& GameFolder::recordsFolder() const
{
    return movedRecords.empty() ? rootPath : movedRecords;
}

bool GameFolder::isRecord(std::string_view gamePath)
{
    const std::vector<QString> components = splitGamePath(gamePath);
    if (components.size() != 1)
        return false;
    const QString name = matchKey(components.front());
    return std::any_of(recordNames.begin(), recordNames.end(), [&name](std::string_view record) {
        return name == QLatin1String(record.data(), qsizetype(record.size()));
    });
}

const fs::path& GameFolder::baseFor(std::string_view gamePath, bool forWrite) const
{
    if (movedRecords.empty() || !isRecord(gamePath))
        return rootPath;
    if (movedRecordsProblem.empty())
        return movedRecords;
    if (forWrite)
        throw FileAccessError(movedRecordsProblem);
    return rootPath;
}

fs::path GameFolder::resolve(std::string_view gamePath) const
{
    const std::vector<QString> components = splitGamePath(gamePath);
    if (components.empty()) {
        if (!isFolder(rootPath))
            throw FileNotFoundError(notFolderMessage(gamePath, rootPath));
        return rootPath;
    }
    const fs::path& base = baseFor(gamePath, false);
    const fs::path folder = resolveFolder(base, components, components.size() - 1, gamePath);
    const std::optional<std::string> onDisk = findEntry(folder, components.back(), gamePath);
    if (!onDisk)
        throw FileNotFoundError(missingMessage(gamePath, components.back(), folder));
    return folder / *onDisk;
}

fs::path GameFolder::resolveForWrite(std::string_view gamePath) const
{
    const std::vector<QString> components = splitGamePath(gamePath);
    // A record is written under a plain file name inside the game: never a folder's own
    // name, and never a name that the file system would cut short at a NUL byte.
    const bool plainName = !components.empty() && components.back() != QStringLiteral("..") &&
                           gamePath.find('\0') == std::string_view::npos;
    if (!plainName) {
        throw FileAccessError(
            text(QT_TRANSLATE_NOOP("vnplayer", "Cannot write \"%1\": the name holds no plain file name"),
                 {displayGamePath(gamePath)}));
    }
    const fs::path& base = baseFor(gamePath, true);
    const fs::path folder = resolveFolder(base, components, components.size() - 1, gamePath);
    const std::optional<std::string> onDisk = findEntry(folder, components.back(), gamePath);
    return folder / (onDisk ? *onDisk : components.back().toStdString());
}

} // namespace platform
