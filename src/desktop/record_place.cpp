#include "desktop/record_place.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <unistd.h>

#include "platform/errors.h"
#include "platform/files/game_folder.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace desktop {

namespace {

constexpr const char* recordNames[] = {"state.dat", "save1.dat", "save2.dat",  "save3.dat",
                                       "save4.dat", "save5.dat", "save6.dat",  "cgmode.dat",
                                       "endlist.dat"};

std::string fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies the game folder's own records into the new data folder. A record the game folder
// lacks is left out, as it would be missing there too.
void seed(const platform::GameFolder& game, const fs::path& folder)
{
    for (const char* name : recordNames) {
        fs::path source;
        try {
            source = game.resolve(std::string("\\") + name);
        } catch (const platform::GameError&) {
            continue;
        }
        std::error_code error;
        fs::copy_file(source, folder / name, fs::copy_options::skip_existing, error);
    }
}

} // namespace

bool canWriteIn(const fs::path& folder)
{
    std::string probe = (folder / ".vnplayer-write-test-XXXXXX").native();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return errno != EACCES && errno != EPERM && errno != EROFS;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::string gameKey(const platform::GameFolder& game)
{
    std::string scenario;
    try {
        scenario = fileBytes(game.resolve("datafile"));
    } catch (const platform::GameError&) {
    }
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(scenario), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    std::string name = fs::absolute(game.root()).lexically_normal().filename().native();
    if (name.empty())
        name = fs::absolute(game.root()).lexically_normal().parent_path().filename().native();
    if (name.empty() || name == "." || name == "..")
        name = "game";
    return name + "-" + hash.toStdString();
}

RecordPlace::RecordPlace(platform::GameFolder& game, fs::path dataHome)
    : folder(std::move(dataHome) / "vnplayer" / "games" / gameKey(game))
{
    game.setRecordsRefused([this](platform::GameFolder& refused) { return moveRecords(refused); });
    std::error_code error;
    if (fs::is_directory(folder, error) && !canWriteIn(game.root()))
        moveRecords(game);
}

// Makes and seeds the data folder (or says why it cannot be made) and moves the records
// there; the one line on the standard error says where they are.
bool RecordPlace::moveRecords(platform::GameFolder& game)
{
    std::error_code error;
    const bool fresh = !fs::exists(folder, error);
    fs::create_directories(folder, error);
    std::string problem;
    if (error || !fs::is_directory(folder)) {
        problem = platform::text(
            QT_TRANSLATE_NOOP("vnplayer", "Cannot make the folder for the records, %1: %2"),
            {folder.string(), error ? error.message() : std::strerror(ENOTDIR)});
    } else if (fresh) {
        seed(game, folder);
    }
    game.keepRecordsIn(folder, problem);
    if (problem.empty()) {
        std::fprintf(stderr, "vnplayer: %s\n",
                     platform::text(QT_TRANSLATE_NOOP("vnplayer", "the game folder cannot be written; its records are kept in %1"),
                                    {fs::absolute(folder).string()})
                         .c_str());
    }
    return true;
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
