#pragma once

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>

#include "shell/story_watch.h"

class MainWindow;
class QAction;
class QMenu;
class QWidget;

namespace desktop {
class Settings;
}

namespace rewinding {

// What each save made in the player holds, kept beside the game's slot file and never in
// the game folder: when it was made, the first line of the page it was made on and a
// 160 × 120 picture of the stage, in <folder>/slot<k>.txt and slot<k>.png. The load
// screen's six buttons and the ロード menu's items show them as a tooltip; a screen reader
// is given the date, the time and the line as the button's description.
//
// The details hold the slot file's bytes as the save wrote them: a slot file changed
// outside the player since (its bytes differ) or gone shows no details, never another
// save's.
//
// They also hold the stage's picture file and the music and looping sound of the save, so
// that, with 表示 → ロード時に画面と音楽を戻す on (off unless turned on, and remembered), a
// load from a slot whose details are current brings them back where the load would have
// left the loading picture and silence.
class SlotDetails : public QObject, public StoryWatcher {
    Q_OBJECT
public:
    struct Details {
        QDateTime savedAt;
        QString firstLine;
        QImage thumbnail;
        // The picture (empty: the stage as the story began), music and loop of the save.
        StorySetup setup;
    };
    static constexpr QSize thumbnailSize{160, 120};

    // `now` is the clock a save is dated by; tests give their own.
    SlotDetails(MainWindow& window, desktop::Settings& settings, QMenu* menu,
                std::filesystem::path folder,
                std::function<QDateTime()> now = &QDateTime::currentDateTime);
    ~SlotDetails() override;

    // Keeps the details of a save just made in slot k (1 to 6).
    void saved(int slot);
    // The details of slot k while its file holds what the save wrote.
    std::optional<Details> details(int slot) const;
    // "2026-12-14 03:50 <first line>", or empty without details.
    QString description(int slot) const;
    // The same with the picture, as rich text; empty without details.
    QString toolTip(int slot) const;
    // What a screen reader is told of a widget or a menu item beyond its name: a load
    // slot's details on the load screen's buttons and the ロード menu's items, nothing for
    // anything else.
    QString describe(const QObject* widgetOrItem) const;

    // ---- the story's watch ----
    void slotLoaded(int slot) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::filesystem::path detailsFile(int slot) const;
    std::filesystem::path thumbnailFile(int slot) const;
    int loadSlotOf(const QObject* widget) const;
    void updateMenuTips();

    MainWindow& window;
    desktop::Settings& settings;
    QAction* loadAsSavedItem = nullptr;
    std::filesystem::path folder;
    std::function<QDateTime()> now;
};

} // namespace rewinding
