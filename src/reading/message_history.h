#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <deque>
#include <vector>

namespace reading {

// The pages read since the story began, oldest first, and the answer taken at each
// choice; the last keptPages pages are kept.
class MessageHistory {
public:
    static constexpr std::size_t keptPages = 1000;

    struct Entry {
        QString text; // a page's lines, joined by "\n"; or an answer
        bool answer = false;
        std::size_t screen = 0; // the story's screen it was shown on, or answered at
    };

    void clear();
    // A page as the message label shows it (lines ended by CR LF); an empty one adds
    // nothing.
    void addPage(const QString& shown, std::size_t screen = 0);
    void addAnswer(const QString& answer, std::size_t screen = 0);
    // The story went back to a screen: what was shown or answered from it on goes.
    void rewind(std::size_t screen);

    const std::deque<Entry>& entries() const { return kept; }
    std::size_t pages() const { return pageCount; }

private:
    std::deque<Entry> kept;
    std::size_t pageCount = 0;
};

// The history shown over the stage and the message area, in the message's font and
// colours, scrolled to the newest page. It scrolls with the wheel, the keys and its scroll
// bar; the wheel turned towards the player past the end, Esc or a right click asks to
// close it. Enter asks to go back to the page at the foot of the view, a double click to
// the page under the pointer.
class HistoryPanel : public QPlainTextEdit {
    Q_OBJECT
public:
    HistoryPanel(QWidget* client, const QFont& font);

    // Fills the panel and shows it at its newest line.
    void open(const MessageHistory& history);

signals:
    void closeAsked();
    void pageChosen(std::size_t screen);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void choosePageAt(QPoint viewportPoint);
    // The screen of the page each block of the text shows; 0 for answers and blank lines.
    std::vector<std::size_t> blockScreens;
};

} // namespace reading
