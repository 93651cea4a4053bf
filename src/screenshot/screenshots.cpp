/*
 * Grabs the shown game area as an image on the GUI thread, writes it as a PNG on a one-thread
 * pool, then reports back on the application's thread. take builds the name stem from the game
 * folder and the clock and hands the picture to writeNew. The queued report either shows a message
 * box and emits failed, or prints the path, shows it in a tool tip and emits written. The QPointer
 * carried through keeps a report from reaching a Screenshots already destroyed.
 */
#include "screenshot/screenshots.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QImageWriter>
#include <QMenu>
#include <QPointer>
#include <QStandardPaths>
#include <QToolTip>
#include <QWidget>
#include <cstdio>
#include <stdexcept>

#include "platform/ui/host.h"
#include "shell/main_window.h"
#include "view/scaled_display.h"

namespace screenshot {

namespace {

// Writes the picture under the first free name of the series; returns the path written, or
// throws the reason it could not be.
QString writeNew(const QImage& picture, const QString& folder, const QString& stem)
{
    std::error_code made;
    // Every missing parent folder is made; a folder that already exists is not an error.
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), made);
    if (made)
        throw std::runtime_error(QStringLiteral("%1: %2").arg(folder, QString::fromLocal8Bit(made.message().c_str())).toStdString());
    for (int n = 1;; ++n) {
        // Names go stem, stem-2, stem-3 and so on; the loop ends only by returning a written path
        // or by throwing.
        const QString name = n == 1 ? stem : QStringLiteral("%1-%2").arg(stem).arg(n);
        QFile file(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (file.exists())
            continue;
        // NewOnly makes the open fail when the file has appeared since the exists check, so an
        // existing picture is never overwritten. That case moves on to the next number; any other
        // failure is thrown.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists())
                continue; // taken meanwhile
            throw std::runtime_error(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()).toStdString());
        }
        QImageWriter writer(&file, "png");
        if (!writer.write(picture)) {
            const QString reason = writer.errorString();
            // The partly written file is removed before throwing, so a failed write leaves no
            // broken picture under the name.
            file.remove();
            throw std::runtime_error(QStringLiteral("%1: %2").arg(file.fileName(), reason).toStdString());
        }
        // Data still buffered in the QFile is written out here, so an error in it is caught before
        // the path is returned.
        if (!file.flush() || file.error() != QFileDevice::NoError) {
            const QString reason = file.errorString();
            file.remove();
            throw std::runtime_error(QStringLiteral("%1: %2").arg(file.fileName(), reason).toStdString());
        }
        return file.fileName();
    }
}

} // namespace

Screenshots::Screenshots(MainWindow& window, view::ScaledDisplay& display, QMenu* menu, Options options)
    : window(window), display(display),
      folder(options.folder.empty() ? userPicturesFolder() / "vnplayer" : options.folder),
      now(options.now ? std::move(options.now) : [] { return QDateTime::currentDateTime(); })
{
    // One thread runs the writes one after another, so two pictures taken in the same second do
    // not race for one name: the second finds the first's file and takes -2.
    writer.setMaxThreadCount(1);
    QAction* item = menu->addAction(QStringLiteral("スクリーンショット"));
    item->setShortcut(QKeySequence(Qt::Key_F12));
    item->setAutoRepeat(false); // a held key keeps one picture, not one every repeat
    connect(item, &QAction::triggered, this, &Screenshots::take);
}

Screenshots::~Screenshots()
{
    // Pending writes finish before the pool and the other members are destroyed; their reports,
    // posted afterwards, find the QPointer null and do nothing.
    writer.waitForDone();
}

// Qt reads XDG_PICTURES_DIR from user-dirs.dirs, as xdg-user-dir does, and falls back to
// ~/Pictures itself.
std::filesystem::path Screenshots::userPicturesFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return std::filesystem::path(QFile::encodeName(pictures).toStdString());
}

// The folder's name as it is, but for what no file name may hold (a slash, control
// characters); a name of nothing but dots becomes the player's.
QString Screenshots::safeName(const std::filesystem::path& gameFolder)
{
    std::filesystem::path name = gameFolder.filename();
    // A path ending in a separator has an empty filename: "/games/foo/" gives "" here and then
    // "foo" from its parent.
    if (name.empty())
        name = gameFolder.parent_path().filename();
    QString safe = QFile::decodeName(QByteArray::fromStdString(name.native()));
    for (QChar& c : safe) {
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    // An empty name, ".", ".." or any name made only of dots becomes "vnplayer".
    if (safe.isEmpty() || safe.count(QLatin1Char('.')) == safe.size())
        safe = QStringLiteral("vnplayer");
    return safe;
}

QImage Screenshots::shownGame() const
{
    // Only the client area of the shown widget is grabbed, so in full screen the black around the
    // game is left out.
    return display.shownArea()->grab(display.clientArea()).toImage();
}

void Screenshots::take()
{
    const QImage picture = shownGame();
    const QString place = QFile::decodeName(QByteArray::fromStdString(folder.native()));
    // The stem is the safe game-folder name, a dash and the clock as yyyyMMdd-HHmmss; writeNew
    // adds the number suffix and ".png".
    const QString stem = safeName(window.gameFolder().root()) + QLatin1Char('-') +
                         now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QPointer<Screenshots> self(this);
    // The picture, the folder text and the stem are captured by value, so the task does not read
    // this object's members on the worker thread; only the QPointer goes back.
    writer.start([picture, place, stem, self] {
        QString path, problem;
        try {
            path = writeNew(picture, place, stem);
        } catch (const std::exception& error) {
            problem = QString::fromStdString(error.what());
        }
        // The report is queued to the application object's thread, where the message box, the tool
        // tip and the signals are handled.
        QMetaObject::invokeMethod(qApp, [self, path, problem] {
            if (self)
                self->report(path, problem);
        }, Qt::QueuedConnection);
    });
}

void Screenshots::report(const QString& path, const QString& problem)
{
    if (!problem.isEmpty()) {
        const QString message = QStringLiteral("スクリーンショットを保存できませんでした。\n%1").arg(problem);
        window.host().messageBox(message, QStringLiteral("スクリーンショット"),
                                 platform::MessageIcon::Exclamation);
        emit failed(message);
        return;
    }
    std::fprintf(stderr, "vnplayer: screenshot: %s\n", QFile::encodeName(path).constData());
    QWidget* shown = display.shownArea();
    // The tool tip stays for 3000 ms, 8 pixels in from the shown area's top-left corner.
    QToolTip::showText(shown->mapToGlobal(QPoint(8, 8)), path, shown, {}, 3000);
    emit written(path);
}

void Screenshots::waitForWrites()
{
    writer.waitForDone();
    // Reports arrive as posted events, so they are delivered here, after every write has finished
    // and before returning.
    QCoreApplication::sendPostedEvents();
}

} // namespace screenshot
