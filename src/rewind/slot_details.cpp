/*
 * Keeps, beside each of the game's six save slots, a details file and a PNG thumbnail, and uses
 * them to describe and restore loads. After the game's save handler runs, saved() records the
 * time, a hex copy of the slot record, the first line on screen, and the stage picture, music and
 * looping sound. details() reads these back only while the hex still matches the slot record, so a
 * changed slot loses its details. The load menu items and the load screen's slot buttons show the
 * details as tooltips. slotLoaded() can put the saved picture and sounds back after a load, then
 * tells the story's watch the screen changed.
 */
#include "rewind/slot_details.h"

#include <QAction>
#include <QBuffer>
#include <QEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>
#include <algorithm>
#include <cstdio>

#include "desktop/settings.h"
#include "platform/errors.h"
#include "platform/files/atomic_file.h"
#include "platform/files/record_file.h"
#include "rewind/story_snapshot.h"
#include "shell/main_window.h"

namespace rewinding {

namespace {

// details() rejects any details file that does not begin with this line.
constexpr std::string_view header = "vnplayer slot 1\n";

// Each byte becomes two lowercase hex digits, so a 3-byte record gives 6 characters; this string
// is the fingerprint compared in details().
std::string hex(const std::string& bytes)
{
    return QByteArray::fromStdString(bytes).toHex().toStdString();
}

// Used for the thumbnail file and again to inline a thumbnail in a tooltip.
QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The six slot buttons of the load screen, slot 1 first.
std::array<QObject*, 6> slotButtons(const WidgetSet& ui)
{
    return {ui.NewGameImage, ui.LoadGameImage, ui.CGImage, ui.SceneImage, ui.MusicImage, ui.AnimeImage};
}

// Index i is slot i + 1, the same order as slotButtons.
std::array<QAction*, 6> loadItems(const WidgetSet& ui)
{
    return {ui.load1, ui.load2, ui.load3, ui.load4, ui.load5, ui.load6};
}

std::array<QAction*, 6> saveItems(const WidgetSet& ui)
{
    return {ui.save1, ui.save2, ui.save3, ui.save4, ui.save5, ui.save6};
}

// The flag is static and shared by every caller, so only the first failure in the process is
// printed and later ones are silent.
void warnOnce(const std::string& message)
{
    static bool said = false;
    if (!std::exchange(said, true))
        std::fprintf(stderr, "vnplayer: %s\n", message.c_str());
}

} // namespace

SlotDetails::SlotDetails(MainWindow& window, desktop::Settings& settings, QMenu* menu,
                         std::filesystem::path folder, std::function<QDateTime()> now)
    : window(window), settings(settings), folder(std::move(folder)), now(std::move(now))
{
    // Starts from the stored setting, and each toggle writes straight back to it.
    loadAsSavedItem = menu->addAction(QStringLiteral("ロード時に画面と音楽を戻す"));
    loadAsSavedItem->setCheckable(true);
    loadAsSavedItem->setChecked(settings.loadAsSaved());
    connect(loadAsSavedItem, &QAction::toggled, this,
            [this](bool on) { this->settings.setLoadAsSaved(on); });
    window.storyWatch.add(*this);
    const auto saves = saveItems(window.ui);
    // slot is captured by value, so each save item reports its own number from 1 to 6.
    for (int slot = 1; slot <= 6; ++slot) {
        // After the game's own handler, which the window connected first.
        connect(saves[static_cast<std::size_t>(slot - 1)], &QAction::triggered, this,
                [this, slot] { saved(slot); });
    }
    // Routes the buttons' tooltip events to eventFilter below.
    for (QObject* button : slotButtons(window.ui))
        button->installEventFilter(this);
    // Tips are rebuilt each time the menu opens, so they follow the files as they are then.
    window.ui.LoadMenu->setToolTipsVisible(true);
    connect(window.ui.LoadMenu, &QMenu::aboutToShow, this, &SlotDetails::updateMenuTips);
    updateMenuTips();
}

SlotDetails::~SlotDetails()
{
    window.storyWatch.remove(*this);
    for (QObject* button : slotButtons(window.ui))
        button->removeEventFilter(this);
}

std::filesystem::path SlotDetails::detailsFile(int slot) const
{
    return folder / ("slot" + std::to_string(slot) + ".txt");
}

std::filesystem::path SlotDetails::thumbnailFile(int slot) const
{
    return folder / ("slot" + std::to_string(slot) + ".png");
}

// The picture first, so that details are never there without theirs. A save the game
// could not write keeps no details.
void SlotDetails::saved(int slot)
{
    // If the game's record cannot be read, the save wrote nothing usable and no files are touched.
    std::string bytes;
    try {
        bytes = platform::readRecord(window.gameFolder(), MainWindow::slotFileName(slot));
    } catch (const platform::GameError&) {
        return;
    }
    // With no story running, the line and the setup stay empty.
    const bool story = window.storyWatch.storyRunning();
    const QString shown = story ? window.ui.Label1->caption() : QString();
    const StorySetup setup = story ? window.storyWatch.setup() : StorySetup{};
    // Only the text before the first CRLF: a caption of "A\r\nB" gives "A".
    const QString firstLine = shown.section(QStringLiteral("\r\n"), 0, 0);
    const QImage stage = window.ui.Picture1->canvas().scaled(thumbnailSize, Qt::IgnoreAspectRatio,
                                                             Qt::SmoothTransformation);
    // The picture is written only when it was set since the story began; details() turns a
    // non-empty picture back into pictureSinceBegin.
    const std::string text = std::string(header) + "saved " +
                             now().toString(Qt::ISODate).toStdString() + "\nbytes " + hex(bytes) +
                             "\nline " + encodeValue(firstLine.toStdString()) + "\npicture " +
                             encodeValue(setup.pictureSinceBegin ? setup.picture : std::string()) +
                             "\nmusic " + encodeValue(setup.music) + "\nloops " +
                             (setup.musicLoops ? "1" : "0") + "\nsound " +
                             encodeValue(setup.loopingSound) + "\n";
    try {
        // The error_code overload keeps a failed folder creation from throwing; the writes then
        // fail and the catch reports it once.
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        platform::writeFileAtomically(thumbnailFile(slot), png(stage).toStdString(), "");
        platform::writeFileAtomically(detailsFile(slot), text, "");
    } catch (const platform::GameError& error) {
        warnOnce(error.what());
    }
    updateMenuTips();
}

std::optional<SlotDetails::Details> SlotDetails::details(int slot) const
{
    const std::optional<std::string> text = fileBytes(detailsFile(slot));
    if (!text || !text->starts_with(header))
        return std::nullopt;
    std::string bytes;
    try {
        bytes = platform::readRecord(window.gameFolder(), MainWindow::slotFileName(slot));
    } catch (const platform::GameError&) {
        return std::nullopt;
    }
    // The saved, line and bytes values are required, and bytes must equal the slot record now, so
    // details left from another save are ignored.
    std::optional<std::map<std::string, std::string>> values = readValues(text->substr(header.size()));
    if (!values || !values->count("saved") || !values->count("line") || !values->count("bytes") ||
        (*values)["bytes"] != hex(bytes))
        return std::nullopt;
    // operator[] yields an empty string for a missing name, so a missing loops value reads as not
    // looping.
    const auto value = [&](const char* name) { return decodeValue((*values)[name]); };
    Details details;
    details.savedAt = QDateTime::fromString(QString::fromStdString((*values)["saved"]), Qt::ISODate);
    details.firstLine = QString::fromStdString(value("line"));
    details.setup.picture = value("picture");
    details.setup.pictureSinceBegin = !details.setup.picture.empty();
    details.setup.music = value("music");
    details.setup.musicLoops = (*values)["loops"] == "1";
    details.setup.loopingSound = value("sound");
    // An unreadable time discards the whole details, not just the date.
    if (!details.savedAt.isValid())
        return std::nullopt;
    // The thumbnail is optional: if it is missing, the image stays null and the tooltip has no
    // picture.
    if (const std::optional<std::string> picture = fileBytes(thumbnailFile(slot)))
        details.thumbnail = QImage::fromData(QByteArray::fromStdString(*picture), "PNG");
    return details;
}

QString SlotDetails::description(int slot) const
{
    const std::optional<Details> d = details(slot);
    if (!d)
        return {};
    const QString when = d->savedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // Gives the time alone when the saved line is empty.
    return d->firstLine.isEmpty() ? when : when + QLatin1Char(' ') + d->firstLine;
}

QString SlotDetails::toolTip(int slot) const
{
    const std::optional<Details> d = details(slot);
    if (!d)
        return {};
    // The line is HTML-escaped, so a "<" in the story text shows as written.
    QString tip = QStringLiteral("<p>") + d->savedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!d->firstLine.isEmpty())
        tip += QStringLiteral("<br>") + d->firstLine.toHtmlEscaped();
    tip += QStringLiteral("</p>");
    // The thumbnail goes inline as a base64 PNG data URI, so the tooltip needs no file path.
    if (!d->thumbnail.isNull())
        tip += QStringLiteral("<img src=\"data:image/png;base64,") +
               QString::fromLatin1(png(d->thumbnail).toBase64()) + QStringLiteral("\">");
    return tip;
}

int SlotDetails::loadSlotOf(const QObject* widget) const
{
    // Returns 0 (no slot) outside the load screen, where these buttons serve the title instead.
    if (!window.state.loadScreenMode)
        return 0;
    const auto buttons = slotButtons(window.ui);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] == widget)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

// Load menu items are matched first; a button counts only on the load screen. Anything else gives
// an empty string.
QString SlotDetails::describe(const QObject* widgetOrItem) const
{
    const auto items = loadItems(window.ui);
    const auto item = std::find(items.begin(), items.end(), widgetOrItem);
    const int slot = item != items.end() ? static_cast<int>(item - items.begin()) + 1
                                         : loadSlotOf(widgetOrItem);
    return slot == 0 ? QString() : description(slot);
}

// The buttons are title buttons on the title: only the load screen shows a slot's tooltip.
bool SlotDetails::eventFilter(QObject* watched, QEvent* event)
{
    // Other events pass on untouched. A tooltip event is always consumed, even when it hides the
    // tip, so the widget's own tooltip never appears.
    if (event->type() != QEvent::ToolTip)
        return false;
    const int slot = loadSlotOf(watched);
    const QString tip = slot == 0 ? QString() : toolTip(slot);
    auto* help = static_cast<QHelpEvent*>(event);
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, qobject_cast<QWidget*>(watched));
    return true;
}

// What the load would leave as it was (the loading picture, no music, no loop) is set up as
// the save had it, through the story's own operations; what the read-on from the save point
// set up itself stays.
void SlotDetails::slotLoaded(int slot)
{
    // Nothing happens when the option is off or the details are missing or stale.
    if (!loadAsSavedItem->isChecked())
        return;
    const std::optional<Details> saved = details(slot);
    if (!saved)
        return;
    const StorySetup now = window.storyWatch.setup();
    bool changed = false;
    // Only replaces the loading picture; a failure is printed, and music and sound are still
    // restored.
    if (!saved->setup.picture.empty() && now.picture == MainWindow::loadingPicture) {
        try {
            window.showStagePicture(saved->setup.picture);
            changed = true;
        } catch (const platform::GameError& error) {
            std::fprintf(stderr, "vnplayer: %s\n", error.what());
        }
    }
    if (!saved->setup.music.empty() && now.music.empty()) {
        // Loops or plays once, as the save had it.
        saved->setup.musicLoops ? window.SoundBGMLoop(saved->setup.music)
                                : window.SoundBGM(saved->setup.music);
        changed = true;
    }
    if (!saved->setup.loopingSound.empty() && now.loopingSound.empty()) {
        window.SoundSELoop(saved->setup.loopingSound);
        changed = true;
    }
    // Signalled only when something was set up, so watchers record the screen as it now stands.
    if (changed)
        window.storyWatch.screenChanged();
}

void SlotDetails::updateMenuTips()
{
    const auto items = loadItems(window.ui);
    for (int slot = 1; slot <= 6; ++slot) {
        QAction* item = items[static_cast<std::size_t>(slot - 1)];
        const QString tip = toolTip(slot);
        // A slot without valid details falls back to the item's own text as its tip.
        item->setToolTip(tip.isEmpty() ? item->text() : tip);
    }
}

} // namespace rewinding
