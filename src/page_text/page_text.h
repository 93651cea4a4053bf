#pragma once

#include <QFile>
#include <QObject>
#include <filesystem>

#include "shell/story_watch.h"

class MainWindow;
class QAction;
class QMenu;

namespace desktop {
class Settings;
}

namespace page_text {

// The story's text handed to the reader's other programs (pop-up dictionaries, translation
// tools), which read it from the clipboard or a file. Items in the "表示" menu:
//
//   コピー                 Ctrl+C: the page on screen (or the two answers of a choice, one a
//                          line) to the clipboard as plain text, its lines as shown
//   クリップボードへ送る   each new page and each choice to the clipboard as it appears,
//                          except while pages are skipped
//   テキストを記録する     each page, and the answer taken at each choice, appended to a
//                          text log in the user's state folder
//
// The last two are remembered in the user's configuration and off unless turned on. The text
// is the one the message label shows (the scenario's CP932 decoded as for the page).
class PageText : public QObject, public StoryWatcher {
    Q_OBJECT
public:
    PageText(MainWindow& window, desktop::Settings& settings, QMenu* menu,
             std::filesystem::path logFile);
    ~PageText() override;

    // The page or the choice on screen, as plain text; empty when neither is.
    QString shownText() const;
    void copy();
    void setHandOut(bool on);
    void setLogging(bool on);
    const std::filesystem::path& logFile() const { return logPath; }

    // ---- the story's watch ----
    void storyBegun(bool replay) override;
    void pageShown(const ShownPage& page) override;
    void skipStoppedOn(const ShownPage& page) override;
    void choiceShown(const QString& first, const QString& second) override;
    void choiceTaken(int index, const QString& answer) override;

private:
    void buildMenu(QMenu* menu);
    void handOut(const QString& text);
    void handOutNew(const QString& text);
    void log(const QString& paragraph);
    void logCannotBeWritten();

    MainWindow& window;
    desktop::Settings& settings;
    const std::filesystem::path logPath;
    QFile logOut;
    bool logFailed = false;
    QAction* handOutItem = nullptr;
    QAction* logItem = nullptr;
};

} // namespace page_text
