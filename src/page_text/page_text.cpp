#include "page_text/page_text.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <cstdio>

#include "desktop/settings.h"
#include "platform/text.h"
#include "shell/main_window.h"

namespace page_text {

namespace {

using platform::ui::usable;

QAction* checkableItem(QMenu* menu, const QString& caption, bool on)
{
    QAction* item = menu->addAction(caption);
    item->setCheckable(true);
    item->setChecked(on);
    return item;
}

// Each story in the log begins under a rule.
const QString storyRule = QStringLiteral("――――――――――――――――");
const QString answerMark = QStringLiteral("→ ");

} // namespace

PageText::PageText(MainWindow& window, desktop::Settings& settings, QMenu* menu,
                   std::filesystem::path logFile)
    : window(window), settings(settings), logPath(std::move(logFile))
{
    buildMenu(menu);
    window.storyWatch.add(*this);
}

PageText::~PageText()
{
    window.storyWatch.remove(*this);
}

void PageText::buildMenu(QMenu* menu)
{
    menu->addSeparator();
    QAction* copyItem = menu->addAction(QStringLiteral("コピー"));
    copyItem->setShortcut(QKeySequence::Copy);
    connect(copyItem, &QAction::triggered, this, &PageText::copy);
    handOutItem = checkableItem(menu, QStringLiteral("クリップボードへ送る"), settings.handOutText());
    connect(handOutItem, &QAction::triggered, this, &PageText::setHandOut);
    logItem = checkableItem(menu, QStringLiteral("テキストを記録する"), settings.logText());
    connect(logItem, &QAction::triggered, this, &PageText::setLogging);
}

QString PageText::shownText() const
{
    const WidgetSet& ui = window.ui;
    if (!window.storyWatch.storyRunning())
        return {};
    if (ui.Label1->isVisible())
        return plainPage(ui.Label1->caption());
    // A choice took the message's place (a load shows its answers without their pictures).
    if (usable(ui.lblSel[0]) && usable(ui.lblSel[1]) && !ui.imgAhead->isVisible())
        return ui.lblSel[0]->caption() + QLatin1Char('\n') + ui.lblSel[1]->caption();
    return {};
}

void PageText::copy()
{
    const QString text = shownText();
    if (!text.isEmpty())
        handOut(text);
}

// Without a clipboard (no display server's, or none at all) nothing happens.
void PageText::handOut(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text, QClipboard::Clipboard);
}

void PageText::setHandOut(bool on)
{
    settings.setHandOutText(on);
    handOutItem->setChecked(on);
}

void PageText::setLogging(bool on)
{
    settings.setLogText(on);
    logItem->setChecked(on);
    if (!on)
        logOut.close();
}

void PageText::storyBegun(bool)
{
    if (settings.logText())
        log(storyRule);
}

void PageText::pageShown(const ShownPage& page)
{
    const QString text = plainPage(page.text);
    if (!page.skippedOver)
        handOutNew(text);
    if (settings.logText())
        log(text);
}

void PageText::skipStoppedOn(const ShownPage& page)
{
    handOutNew(plainPage(page.text));
}

void PageText::choiceShown(const QString& first, const QString& second)
{
    handOutNew(first + QLatin1Char('\n') + second);
}

// A new page or choice goes out while the hand-out is on (a page a skip passes over is not
// new to the reader).
void PageText::handOutNew(const QString& text)
{
    if (settings.handOutText())
        handOut(text);
}

void PageText::choiceTaken(int, const QString& answer)
{
    if (settings.logText())
        log(answerMark + answer);
}

// Appends a paragraph (and the blank line after it) to the log, opened at the first one. A
// log that cannot be opened or written is reported once; the game goes on.
void PageText::log(const QString& paragraph)
{
    if (logFailed)
        return;
    if (!logOut.isOpen()) {
        std::error_code ignored;
        std::filesystem::create_directories(logPath.parent_path(), ignored);
        logOut.setFileName(QString::fromStdString(logPath.string()));
        if (!logOut.open(QIODevice::WriteOnly | QIODevice::Append))
            return logCannotBeWritten();
    }
    const QByteArray bytes = (paragraph + QStringLiteral("\n\n")).toUtf8();
    if (logOut.write(bytes) != bytes.size() || !logOut.flush())
        logCannotBeWritten();
}

void PageText::logCannotBeWritten()
{
    logFailed = true;
    std::fprintf(stderr, "vnplayer: %s\n",
                 platform::text(QT_TRANSLATE_NOOP("vnplayer", "The text log %1 cannot be written: %2"),
                                {logPath.string(), logOut.errorString().toStdString()})
                     .c_str());
    logOut.close();
}

} // namespace page_text
