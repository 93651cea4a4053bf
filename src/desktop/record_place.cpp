#include "desktop/record_place.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "desktop/record_sets.h"
#include "platform/errors.h"
#include "platform/files/cp932.h"
#include "platform/files/game_folder.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace desktop {

namespace {

constexpr std::size_t hashDigits = 16;

std::string scenarioHash(const platform::GameFolder& game)
{
    std::string scenario;
    try {
        std::ifstream in(game.resolve("datafile"), std::ios::binary);
        scenario.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const platform::GameError&) {
    }
    return QCryptographicHash::hash(QByteArray::fromStdString(scenario), QCryptographicHash::Sha256)
        .toHex()
        .left(hashDigits)
        .toStdString();
}

std::string folderName(const platform::GameFolder& game)
{
    const fs::path root = fs::absolute(game.root()).lexically_normal();
    std::string name = root.filename().native();
    if (name.empty())
        name = root.parent_path().filename().native();
    if (name.empty() || name == "." || name == "..")
        name = "game";
    return name;
}

// The name cut to at most `limit` bytes without splitting a character: a name that is not
// UTF-8 (raw code page 932 bytes) is first decoded, so that it is cut as text.
std::string cutAtCharacter(std::string name, std::size_t limit)
{
    if (name.size() <= limit)
        return name;
    name = platform::decodeFileName(name).toStdString();
    std::size_t cut = std::min(limit, name.size());
    while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

// Whether a folder name is a key of a game folder of this name: the name, "-" and the hash.
bool isKeyOf(const std::string& entry, const std::string& name)
{
    if (entry.size() != name.size() + 1 + hashDigits || !entry.starts_with(name + "-"))
        return false;
    return std::all_of(entry.end() - hashDigits, entry.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

enum class Newer { Neither, GameFolder, DataFolder };

// Which place holds the newer records (Neither when they hold the same).
Newer newerPlace(const RecordSet& inGame, const RecordSet& inData,
                 const std::optional<RecordOrigin>& origin)
{
    const RecordDigests game = digestsOf(inGame);
    const RecordDigests data = digestsOf(inData);
    if (game == data)
        return Newer::Neither;
    if (origin) {
        const bool gameChanged = game != origin->records;
        const bool dataChanged = data != origin->records;
        if (gameChanged != dataChanged)
            return dataChanged ? Newer::DataFolder : Newer::GameFolder;
    } else {
        // A data folder of an earlier version of the player, which filled it a record at a
        // time: one that lacks a record the game folder has was cut short.
        for (const auto& [name, digest] : game) {
            if (!data.count(name))
                return Newer::GameFolder;
        }
    }
    return newestDifferent(inData, inGame) > newestDifferent(inGame, inData) ? Newer::DataFolder
                                                                             : Newer::GameFolder;
}

fs::path canonicalOf(const fs::path& folder)
{
    std::error_code error;
    fs::path real = fs::weakly_canonical(fs::absolute(folder), error);
    return error ? fs::absolute(folder).lexically_normal() : real;
}

std::string shown(const fs::path& path)
{
    return platform::displayPath(fs::absolute(path));
}

std::string cannotMake(const fs::path& folder, const std::string& reason)
{
    return platform::text(
        QT_TRANSLATE_NOOP("vnplayer", "Cannot make the folder for the records, %1: %2"),
        {shown(folder), reason});
}

} // namespace

bool canWriteIn(const fs::path& folder)
{
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0)
        return true;
    return errno != EACCES && errno != EPERM && errno != EROFS;
}

std::string gameKey(const platform::GameFolder& game)
{
    return cutAtCharacter(folderName(game), maxKeyBytes - 1 - hashDigits) + "-" +
           scenarioHash(game);
}

RecordPlace::RecordPlace(platform::GameFolder& game, fs::path dataHome)
    : games(std::move(dataHome) / "vnplayer" / "games")
    , folder(games / gameKey(game))
    , gameRoot(game.root())
    , gameWritable(canWriteIn(game.root()))
{
    game.setRecordsRefused(
        [this](platform::GameFolder& refused) { moveRecordsToDataFolder(refused); });
    settle(game);
}

// Decides at the start where the records are when the data folder holds some too.
void RecordPlace::settle(platform::GameFolder& game)
{
    std::error_code error;
    const std::optional<fs::path> found =
        fs::is_directory(folder, error) ? std::optional<fs::path>(folder) : sameNameFolder();
    if (!found)
        return;
    const RecordSet inGame = readRecordSet(gameRoot);
    const RecordSet inData = readRecordSet(*found);
    const std::optional<RecordOrigin> origin = readOrigin(*found);
    switch (newerPlace(inGame, inData, origin)) {
    case Newer::Neither:
        // The same records in both: a writable game folder keeps them, and the copy goes.
        if (!gameWritable)
            useDataFolder(game, *found, inGame, false);
        else if (*found == folder)
            removeRecordFolder(folder);
        return;
    case Newer::DataFolder:
        return useDataFolder(game, *found, inGame, !origin || digestsOf(inGame) != origin->records);
    case Newer::GameFolder: return useGameFolder(*found);
    }
}

// The folder of this game's name whose key has another hash (its scenario has changed since
// it was made), and which was filled from this game folder; the one changed last when there
// are several. A folder an earlier version of the player made does not say where it was
// filled from: it is taken only for a game folder that cannot be written (a patched
// install), as a writable folder of that name may well be another game.
std::optional<fs::path> RecordPlace::sameNameFolder() const
{
    const std::string key = folder.filename().native();
    const std::string name = key.substr(0, key.size() - 1 - hashDigits);
    const fs::path here = canonicalOf(gameRoot);
    std::optional<fs::path> best;
    std::int64_t bestTime = std::numeric_limits<std::int64_t>::min();
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(games, error)) {
        const std::string entryName = entry.path().filename().native();
        if (entryName == key || !isKeyOf(entryName, name) || !entry.is_directory(error))
            continue;
        const std::optional<RecordOrigin> origin = readOrigin(entry.path());
        if (origin ? origin->gameFolder != here : gameWritable)
            continue;
        const std::int64_t newest = newestDifferent(readRecordSet(entry.path()), {});
        if (!best || newest > bestTime) {
            best = entry.path();
            bestTime = newest;
        }
    }
    return best;
}

// The data folder's records are used. The game folder's, as they are now, are older: the
// data folder takes them into account, so that they are not weighed against it again.
void RecordPlace::useDataFolder(platform::GameFolder& game, const fs::path& found,
                                const RecordSet& inGame, bool conflict)
{
    fs::path records = found;
    if (found != folder) {
        std::error_code error;
        fs::rename(found, folder, error);
        if (!error) {
            say(platform::text(QT_TRANSLATE_NOOP("vnplayer",
                                                 "the scenario of this game has changed: "
                                                 "its records are carried over from %1 to %2"),
                               {shown(found), shown(folder)}));
            records = folder;
        }
    }
    const RecordOrigin now{canonicalOf(gameRoot), digestsOf(inGame)};
    const std::optional<RecordOrigin> known = readOrigin(records);
    if (!known || known->gameFolder != now.gameFolder || known->records != now.records) {
        try {
            writeOrigin(records, now);
        } catch (const platform::GameError&) {
            // Without it the next start weighs the places by their times alone.
        }
    }
    game.keepRecordsIn(records);
    if (conflict || gameWritable) {
        say(platform::text(QT_TRANSLATE_NOOP("vnplayer",
                                             "this game's records are in two places: the "
                                             "newer ones, in %1, are used; the others, in "
                                             "%2, are left as they are"),
                           {shown(records), shown(gameRoot)}));
    } else {
        say(platform::text(
            QT_TRANSLATE_NOOP("vnplayer",
                              "the game folder cannot be written; its records are kept in %1"),
            {shown(records)}));
    }
}

// The game folder's records are used; the data folder's older ones are set aside, so that
// a data folder filled later does not meet them.
void RecordPlace::useGameFolder(const fs::path& found)
{
    std::error_code error;
    if (const std::optional<fs::path> aside = setAside(found, error)) {
        say(platform::text(QT_TRANSLATE_NOOP("vnplayer",
                                             "this game's records are in two places: the "
                                             "newer ones, in %1, are used; the older ones "
                                             "are kept in %2"),
                           {shown(gameRoot), shown(*aside)}));
        return;
    }
    say(platform::text(QT_TRANSLATE_NOOP("vnplayer", "this game's records are in two places: the "
                                                     "newer ones, in %1, are used; the others, in "
                                                     "%2, are left as they are"),
                       {shown(gameRoot), shown(found)}));
    if (found == folder)
        blocked = cannotMake(folder, error.message());
}

void RecordPlace::moveRecordsToDataFolder(platform::GameFolder& game)
{
    std::string problem = blocked;
    std::error_code error;
    if (problem.empty() && !fs::is_directory(folder, error)) {
        const RecordSet inGame = readRecordSet(gameRoot);
        if (const std::optional<std::string> failure =
                fillFolder(folder, inGame, RecordOrigin{canonicalOf(gameRoot), digestsOf(inGame)}))
            problem = cannotMake(folder, *failure);
    }
    game.keepRecordsIn(folder, problem);
    if (problem.empty()) {
        say(platform::text(
            QT_TRANSLATE_NOOP("vnplayer",
                              "the game folder cannot be written; its records are kept in %1"),
            {shown(folder)}));
    }
}

// Each line once a run.
void RecordPlace::say(const std::string& line)
{
    if (said.insert(line).second)
        std::fprintf(stderr, "vnplayer: %s\n", line.c_str());
}

fs::path userDataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
}

// $XDG_STATE_HOME when it is an absolute path, else ~/.local/state.
fs::path userStateHome()
{
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    if (!state.isEmpty() && state.startsWith('/'))
        return state.toStdString();
    return (QDir::homePath() + QStringLiteral("/.local/state")).toStdString();
}

} // namespace desktop
