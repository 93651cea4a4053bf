/*
 * Keeps the text of the pages and answers shown in a bounded deque, and shows it in a read-only
 * panel over the stage. MessageHistory drops old pages past keptPages, along with the answers that
 * follow them, and rewind removes entries from a screen on. HistoryPanel::open rebuilds the text
 * from the entries and records, for each text block, the screen of the page it belongs to. Enter
 * or a double click maps a block back to that screen and emits pageChosen. Keys, the wheel and a
 * right click scroll or ask to close instead of editing.
 */
#include "reading/message_history.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>

namespace reading {

namespace {

// Over the stage and the message area, in the window's client coordinates.
const QRect panelPlace(8, 8, 645, 593);
const QColor pageColour(255, 0, 0);
const QColor answerColour(255, 255, 255);
const QString answerMark = QStringLiteral("→ ");

} // namespace

void MessageHistory::clear()
{
    kept.clear();
    pageCount = 0;
}

void MessageHistory::addPage(const QString& shown, std::size_t screen)
{
    QString text = shown;
    // CR LF becomes LF and trailing newlines go, so "a\r\nb\r\n" is kept as "a\nb": two lines, the
    // same count open() gives blockScreens.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.isEmpty())
        return;
    kept.push_back({text, false, screen});
    ++pageCount;
    // The oldest page goes, and the answers that followed it with it.
    while (pageCount > keptPages) {
        kept.pop_front();
        --pageCount;
        while (!kept.empty() && kept.front().answer)
            kept.pop_front();
    }
}

void MessageHistory::addAnswer(const QString& answer, std::size_t screen)
{
    kept.push_back({answer, true, screen});
}

void MessageHistory::rewind(std::size_t screen)
{
    // Pops from the back only, while the entry's screen is at or after the target. pageCount falls
    // for pages but not for answers, which it never counted.
    while (!kept.empty() && kept.back().screen >= screen) {
        if (!kept.back().answer)
            --pageCount;
        kept.pop_back();
    }
}

HistoryPanel::HistoryPanel(QWidget* client, const QFont& font) : QPlainTextEdit(client)
{
    setGeometry(panelPlace);
    setFont(font);
    setReadOnly(true);
    // The mouse can select text to copy; the keys scroll (no caret).
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::black);
    colours.setColor(QPalette::Text, pageColour);
    setPalette(colours);
    setAccessibleName(QStringLiteral("履歴"));
    hide();
}

void HistoryPanel::open(const MessageHistory& history)
{
    clear();
    QTextCursor cursor(document());
    QTextCharFormat page;
    page.setForeground(pageColour);
    QTextCharFormat answer;
    answer.setForeground(answerColour);
    blockScreens.clear();
    bool first = true;
    // blockScreens must match the document's blocks one for one. Pages "a\nb" (screen 3), answer
    // "x" and page "c" (screen 5) give the blocks a, b, →x, a blank line and c, so blockScreens is
    // [3,3,0,0,5].
    for (const MessageHistory::Entry& entry : history.entries()) {
        if (!first)
            cursor.insertBlock();
        // A blank line before each page keeps the pages apart.
        if (!first && !entry.answer) {
            blockScreens.push_back(0);
            cursor.insertBlock();
        }
        first = false;
        if (entry.answer)
            cursor.insertText(answerMark + entry.text, answer);
        else
            cursor.insertText(entry.text, page);
        // insertText turns each '\n' into a block separator, so a text with n newlines fills n+1
        // blocks.
        const int lines = entry.text.count(QLatin1Char('\n')) + 1;
        blockScreens.insert(blockScreens.end(), static_cast<std::size_t>(lines),
                            entry.answer ? 0 : entry.screen);
    }
    show();
    raise();
    setFocus();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void HistoryPanel::keyPressEvent(QKeyEvent* event)
{
    QScrollBar* bar = verticalScrollBar();
    switch (event->key()) {
    // The panel only asks to close; whatever receives closeAsked hides it.
    case Qt::Key_Escape: emit closeAsked(); return;
    case Qt::Key_Up: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); return;
    case Qt::Key_Down: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); return;
    case Qt::Key_PageUp: bar->triggerAction(QAbstractSlider::SliderPageStepSub); return;
    case Qt::Key_PageDown: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); return;
    case Qt::Key_Home: bar->triggerAction(QAbstractSlider::SliderToMinimum); return;
    case Qt::Key_End: bar->triggerAction(QAbstractSlider::SliderToMaximum); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The last pixel row of the viewport picks the block at the foot of the view.
        choosePageAt(QPoint(0, viewport()->height() - 1));
        return;
    default: QPlainTextEdit::keyPressEvent(event); return;
    }
}

void HistoryPanel::wheelEvent(QWheelEvent* event)
{
    const QScrollBar* bar = verticalScrollBar();
    // A negative y delta turns the wheel towards the player. At the bottom it closes the panel
    // instead of scrolling.
    if (event->angleDelta().y() < 0 && bar->value() >= bar->maximum()) {
        emit closeAsked();
        return;
    }
    QPlainTextEdit::wheelEvent(event);
}

void HistoryPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        emit closeAsked();
        return;
    }
    QPlainTextEdit::mousePressEvent(event);
}

void HistoryPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        choosePageAt(event->position().toPoint());
}

void HistoryPanel::choosePageAt(QPoint viewportPoint)
{
    // Blocks that hold 0 (answers, blank lines) and blocks past the end of blockScreens emit
    // nothing.
    const int block = cursorForPosition(viewportPoint).blockNumber();
    if (block >= 0 && static_cast<std::size_t>(block) < blockScreens.size() &&
        blockScreens[static_cast<std::size_t>(block)] != 0)
        emit pageChosen(blockScreens[static_cast<std::size_t>(block)]);
}

// A right click closes the panel rather than offering the text menu.
void HistoryPanel::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}

} // namespace reading
