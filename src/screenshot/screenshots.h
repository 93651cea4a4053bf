#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <filesystem>
#include <functional>

class MainWindow;
class QMenu;

namespace view {
class ScaledDisplay;
}

namespace screenshot {

// F12 and 表示 → スクリーンショット keep the game as it is shown: the window's client area
// (the stage, the message and the buttons; at a zoom, at that zoom; in full screen, the
// game's area without the black around it), the frame on screen even in the middle of a
// transition. It goes to a PNG file in the user's pictures folder, in a folder vnplayer,
// named after the game folder and the time (<game>-YYYYMMDD-HHMMSS.png, -2, -3 … when that
// name is taken). The file is written on a worker thread, so that no page waits for it; its
// path is then printed on the standard error, shown in a tool tip and given out (written),
// for a screen reader to be told. A folder that cannot be written is named in one message box with the reason,
// and the game goes on.
class Screenshots : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Where the pictures go (tests choose); the user's pictures folder's vnplayer.
        std::filesystem::path folder = {};
        // The time the names are made from (tests choose); now.
        std::function<QDateTime()> now = {};
    };

    Screenshots(MainWindow& window, view::ScaledDisplay& display, QMenu* menu, Options options);
    ~Screenshots() override;

    // Takes one now; the file is written in the background.
    void take();
    // What take() keeps: the game as it is shown.
    QImage shownGame() const;
    // Waits until every file asked for is written (tests), and reports it.
    void waitForWrites();

    // The pictures folder: the user's (as xdg-user-dir PICTURES names it), else ~/Pictures.
    static std::filesystem::path userPicturesFolder();
    // A name the file system takes for the game folder's name.
    static QString safeName(const std::filesystem::path& gameFolder);

signals:
    // A file written (its path), or one that could not be (the message shown).
    void written(const QString& path);
    void failed(const QString& message);

private:
    void report(const QString& path, const QString& problem);

    MainWindow& window;
    view::ScaledDisplay& display;
    std::filesystem::path folder;
    std::function<QDateTime()> now;
    QThreadPool writer;
};

} // namespace screenshot
