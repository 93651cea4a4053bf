#include "desktop/game_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <dirent.h>

#include "desktop/settings.h"
#include "platform/errors.h"
#include "platform/files/game_folder.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace desktop {

bool holdsGame(const fs::path& folder)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return false;
    try {
        return fs::is_regular_file(platform::GameFolder(folder).resolve("datafile"), error);
    } catch (const platform::GameError&) {
        return false;
    }
}

std::optional<std::string> unusableFolder(const fs::path& folder)
{
    std::error_code error;
    if (!fs::exists(folder, error)) {
        return platform::text(QT_TRANSLATE_NOOP("vnplayer", "the game folder '%1' does not exist"),
                              {folder.string()});
    }
    if (!fs::is_directory(folder, error)) {
        return platform::text(QT_TRANSLATE_NOOP("vnplayer", "'%1' is not a folder"), {folder.string()});
    }
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) {
        return platform::text(QT_TRANSLATE_NOOP("vnplayer", "the game folder '%1' cannot be read: %2"),
                              {folder.string(), std::strerror(errno)});
    }
    ::closedir(listing);
    return std::nullopt;
}

std::optional<fs::path> chooseGameFolder(const fs::path& start)
{
    QString where = QString::fromStdString(start.string());
    for (;;) {
        QFileDialog chooser(nullptr,
                            platform::qtext(QT_TRANSLATE_NOOP("vnplayer", "Choose the game folder")),
                            where);
        chooser.setFileMode(QFileDialog::Directory);
        chooser.setOption(QFileDialog::ShowDirsOnly);
        // Qt's own dialog: the same on every desktop, in the player's language, with a field
        // for a typed path.
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
            return std::nullopt;
        const QString chosen = chooser.selectedFiles().front();
        if (holdsGame(chosen.toStdString()))
            return fs::path(chosen.toStdString());
        QMessageBox::warning(
            nullptr, platform::qtext(QT_TRANSLATE_NOOP("vnplayer", "Choose the game folder")),
            platform::qtext(QT_TRANSLATE_NOOP("vnplayer", "The folder %1 holds no scenario file "
                                                          "\"datafile\": it is not a game folder. "
                                                          "Choose the folder the game lies in."),
                            {QDir::toNativeSeparators(chosen).toStdString()}));
        where = chosen;
    }
}

std::optional<fs::path> gameFolderToPlay(const fs::path& programFolder, Settings& settings,
                                         bool forceChooser)
{
    std::optional<fs::path> folder;
    const fs::path last = settings.lastGame().toStdString();
    if (!forceChooser && holdsGame(programFolder))
        folder = programFolder;
    else if (!forceChooser && !last.empty() && holdsGame(last))
        folder = last;
    else
        folder = chooseGameFolder(last.empty() ? fs::path(QDir::homePath().toStdString()) : last);
    if (folder)
        settings.setLastGame(QString::fromStdString(fs::absolute(*folder).string()));
    return folder;
}

} // namespace desktop
