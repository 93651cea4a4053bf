#include "desktop/record_place.h"

#include <QCryptographicHash>
#include <QStandardPaths>

#include <cerrno>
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

RecordPlace placeRecords(platform::GameFolder& game, const fs::path& dataHome)
{
    RecordPlace place;
    if (canWriteIn(game.root())) {
        place.folder = game.root();
        return place;
    }
    place.inGameFolder = false;
    place.folder = dataHome / "vnplayer" / "games" / gameKey(game);
    std::error_code error;
    const bool fresh = !fs::exists(place.folder, error);
    fs::create_directories(place.folder, error);
    if (error || !fs::is_directory(place.folder)) {
        place.problem = platform::text(
            QT_TRANSLATE_NOOP("vnplayer", "Cannot make the folder for the records, %1: %2"),
            {place.folder.string(), error ? error.message() : std::strerror(ENOTDIR)});
    } else if (fresh) {
        seed(game, place.folder);
    }
    game.keepRecordsIn(place.folder, place.problem);
    return place;
}

fs::path userDataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
}

} // namespace desktop
