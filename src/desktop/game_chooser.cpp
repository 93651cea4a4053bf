/*
 * Finds the game folder to play: the program's own folder, the last game remembered in the
 * settings, or a folder dialog that repeats until the chosen folder holds a scenario. Qt passes
 * paths as text, so folderOnDisk maps a chosen or typed path back to the real bytes on disk. It
 * matches each name that is not found as written against its folder's decoded entries. The dialog
 * subclass uses that mapping to turn its choose button back on and to give the real path on
 * accept.
 */
#include "desktop/game_chooser.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <dirent.h>

#include "desktop/settings.h"
#include "platform/errors.h"
#include "platform/files/cp932.h"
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
        // A GameError thrown by resolve counts as no game, the same as a file-system error.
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
    // The checks above settle existence and kind. Only opening a listing proves the folder can be
    // read, and errno still holds the reason from opendir.
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) {
        return platform::text(QT_TRANSLATE_NOOP("vnplayer", "the game folder '%1' cannot be read: %2"),
                              {folder.string(), std::strerror(errno)});
    }
    ::closedir(listing);
    return std::nullopt;
}

namespace {

QString nfc(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

// The entry of `folder` that reads as `name`; the first in byte order when several do.
std::optional<fs::path> entryReadAs(const fs::path& folder, const QString& name)
{
    std::optional<fs::path> found;
    std::error_code error;
    // If the folder cannot be listed, the iteration is empty and the result is nothing.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string onDisk = entry.path().filename().native();
        // Both sides are put in NFC, so a name stored decomposed still matches when it is typed
        // composed.
        if (nfc(platform::decodeFileName(onDisk)) == nfc(name) &&
            (!found || onDisk < found->filename().native()))
            found = entry.path();
    }
    return found;
}

// Qt's own folder chooser, which also takes a typed path to a folder its listing leaves
// out (and its own check would call missing).
class GameFolderDialog : public QFileDialog {
public:
    GameFolderDialog(const QString& title, const QString& directory)
        : QFileDialog(nullptr, title, directory)
    {
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly);
        // The same on every desktop, in the player's language, with a field for a typed path.
        setOption(QFileDialog::DontUseNativeDialog);
        // Qt turns its choose button off for a typed name it cannot find; once its own
        // update is done, the button comes on again when the name is found here.
        if (auto* typed = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            connect(typed, &QLineEdit::textChanged, this,
                    [this] { QTimer::singleShot(0, this, [this] { allowTypedFolder(); }); });
        }
    }

    // The folder chosen, once accepted.
    std::optional<fs::path> chosen;

protected:
    void allowTypedFolder()
    {
        const auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QPushButton* choose = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        const QStringList files = selectedFiles();
        // This only ever turns on a button that Qt has turned off. It never disables anything.
        if (!choose || choose->isEnabled() || files.isEmpty())
            return;
        std::error_code error;
        const std::optional<fs::path> real = folderOnDisk(files.front());
        if (real && fs::is_directory(*real, error))
            choose->setEnabled(true);
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (files.isEmpty())
            return QFileDialog::accept();
        std::error_code error;
        const std::optional<fs::path> real = folderOnDisk(files.front());
        // A path that exists as Qt gives it, or that maps to no folder, is left to Qt's own
        // accept, using the text's bytes as the choice.
        if (!real || !fs::is_directory(*real, error) || QFileInfo::exists(files.front())) {
            chosen = QFile::encodeName(files.front()).toStdString();
            return QFileDialog::accept();
        }
        chosen = real;
        // This skips QFileDialog's accept, whose check would refuse a folder it cannot find by its
        // text.
        QDialog::accept();
    }
};

// Where the chooser opens: the start, or the nearest folder above it that Qt can name.
QString openingFolder(fs::path start)
{
    // A path that changes when it is decoded and re-encoded with Qt's file name codec is one Qt
    // cannot name, so its last part is dropped. An absolute start ends at /, a relative one at an
    // empty path.
    while (start.has_relative_path() &&
           QFile::encodeName(QFile::decodeName(QByteArray::fromStdString(start.native())))
                   .toStdString() != start.native())
        start = start.parent_path();
    return QFile::decodeName(QByteArray::fromStdString(start.native()));
}

} // namespace

std::optional<fs::path> folderOnDisk(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const fs::path direct = QFile::encodeName(path).toStdString();
    std::error_code error;
    // symlink_status counts a dangling link as present, so such a path is returned as it stands.
    if (fs::exists(fs::symlink_status(direct, error)))
        return direct;
    // The path is rebuilt part by part from / only when its direct bytes name nothing. Relative
    // paths are first made absolute from the working folder.
    const QString clean = QDir::cleanPath(QDir(QDir::currentPath()).absoluteFilePath(path));
    fs::path at = "/";
    for (const QString& part : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const fs::path next = at / QFile::encodeName(part).toStdString();
        if (fs::exists(fs::symlink_status(next, error))) {
            at = next;
            continue;
        }
        const std::optional<fs::path> found = entryReadAs(at, part);
        if (!found)
            return std::nullopt;
        at = *found;
    }
    return at;
}

std::optional<fs::path> chooseGameFolder(const fs::path& start)
{
    QString where = openingFolder(start);
    for (;;) {
        GameFolderDialog chooser(
            platform::qtext(QT_TRANSLATE_NOOP("vnplayer", "Choose the game folder")), where);
        // A dialog accepted without a chosen path counts as cancelling.
        if (chooser.exec() != QDialog::Accepted || !chooser.chosen)
            return std::nullopt;
        const fs::path chosen = *chooser.chosen;
        if (holdsGame(chosen))
            return chosen;
        // The loop is left only by cancelling or by choosing a game folder. After this warning,
        // the dialog reopens at the refused folder.
        QMessageBox::warning(
            nullptr, platform::qtext(QT_TRANSLATE_NOOP("vnplayer", "Choose the game folder")),
            platform::qtext(QT_TRANSLATE_NOOP("vnplayer", "The folder %1 holds no scenario file "
                                                          "\"datafile\": it is not a game folder. "
                                                          "Choose the folder the game lies in."),
                            {platform::displayPath(chosen)}));
        where = openingFolder(chosen);
    }
}

std::optional<fs::path> gameFolderToPlay(const fs::path& programFolder, Settings& settings,
                                         bool forceChooser)
{
    std::optional<fs::path> folder;
    const fs::path last = settings.lastGame();
    // Unless --choose is given, a program folder holding a game is played before any remembered
    // one.
    if (!forceChooser && holdsGame(programFolder))
        folder = programFolder;
    else if (!forceChooser && !last.empty() && holdsGame(last))
        folder = last;
    else
        folder = chooseGameFolder(last.empty() ? fs::path(QDir::homePath().toStdString()) : last);
    // The absolute form is stored, so a relative folder still resolves when the player is started
    // from another working folder.
    if (folder)
        settings.setLastGame(fs::absolute(*folder));
    return folder;
}

} // namespace desktop
