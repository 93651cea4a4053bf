#include "access/accessible_widgets.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QMenu>
#include <QMetaObject>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>
#include <utility>

#include "shell/main_window.h"

namespace a11y {

namespace {

using platform::ui::reachable;

using platform::ui::ImageButton;

const MainWindow* described = nullptr;
std::function<QString(const QObject*)> describer;
QPointer<QWidget> focused;
QPointer<QWidget> announcer;

// The seven picture buttons of the title: what each shows there, the completion flag that
// opens it (0 for none), and the load slot it stands for on the load screen (0: back).
struct TitleButton {
    ImageButton* WidgetSet::*button;
    const char* title;
    long openedBy;
    int slot;
};
const TitleButton titleButtons[] = {
    {&WidgetSet::NewGameImage, "はじめから", 0, 1}, {&WidgetSet::LoadGameImage, "つづきから", 0, 2},
    {&WidgetSet::CGImage, "ＣＧモード", 1, 3},      {&WidgetSet::SceneImage, "シーン回想", 2, 4},
    {&WidgetSet::MusicImage, "音楽鑑賞", 3, 5},     {&WidgetSet::AnimeImage, "ムービー鑑賞", 4, 6},
    {&WidgetSet::EndImage, "おわり", 0, 0},
};

// The small picture buttons beside the message, each with one meaning on every screen it
// shows on.
const std::pair<ImageButton* WidgetSet::*, const char*> controls[] = {
    {&WidgetSet::imgAhead, "次へ"},       {&WidgetSet::CGBack, "前のページ"},
    {&WidgetSet::CGGo, "次のページ"},     {&WidgetSet::SystemBack, "戻る"},
    {&WidgetSet::MusicBack, "前へ"},      {&WidgetSet::MusicGo, "次へ"},
    {&WidgetSet::MusicPlay, "再生"},      {&WidgetSet::MusicStop, "停止"},
};

QString titleButtonName(const MainWindow& window, const TitleButton& button)
{
    if (window.state.loadScreenMode) {
        if (button.slot == 0)
            return QStringLiteral("もどる");
        const QString slot = QStringLiteral("ロード") + QString::number(button.slot);
        return slot + (window.readSlot(button.slot) ? QStringLiteral("（セーブあり）")
                                                      : QStringLiteral("（空き）"));
    }
    const QString name = QString::fromUtf8(button.title);
    if (button.openedBy != 0 && window.state.endingFlags[button.openedBy] != 1)
        return name + QStringLiteral("（ロック中）");
    return name;
}

// The name of a picture button or an answer; nothing for any other widget.
std::optional<QString> controlName(const MainWindow& window, const QWidget* widget)
{
    const WidgetSet& ui = window.ui;
    for (const TitleButton& button : titleButtons) {
        if (ui.*button.button == widget)
            return titleButtonName(window, button);
    }
    for (const auto& [control, name] : controls) {
        if (ui.*control == widget)
            return QString::fromUtf8(name);
    }
    for (long i = 0; i <= 1; ++i) {
        if (widget == ui.lblSel[i])
            return ui.lblSel[i]->caption();
        if (widget == ui.imgSel[i])
            return QStringLiteral("選択肢") + QString::number(i + 1);
    }
    return std::nullopt;
}

bool isGameControl(const MainWindow& window, const QWidget* widget)
{
    return controlName(window, widget).has_value();
}

// A press from the screen reader is a click: the very handler the mouse reaches runs, once
// the reader's request has been answered (a handler may open a modal box), and only on a
// control a click could reach then.
void press(QWidget* widget)
{
    QMetaObject::invokeMethod(
        widget,
        [target = QPointer<QWidget>(widget)] {
            if (!target || !reachable(target))
                return;
            if (auto* button = qobject_cast<ImageButton*>(target))
                emit button->clicked();
            else if (auto* label = qobject_cast<platform::ui::Label*>(target))
                emit label->clicked();
        },
        Qt::QueuedConnection);
}

class GameControl : public QAccessibleWidget {
public:
    explicit GameControl(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && described)
            return accessibleName(*described, widget());
        if (kind == QAccessible::Description)
            return describer ? describer(widget()) : QString();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State now = QAccessibleWidget::state();
        if (covered(widget()))
            now.invisible = true;
        now.focusable = true;
        now.focused = focused == widget();
        return now;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            press(widget());
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// The message: its text as plain lines, and the focus of a screen reader whenever a page
// is told to it. It is a terminal with a text interface: a screen reader reads out the text
// inserted into the terminal it has the focus on, so a new page is told as the old text
// replaced by the new (the caret at its end), each time, without the focus leaving it.
class Message : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit Message(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Terminal) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return page();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State now = QAccessibleWidget::state();
        now.focusable = true;
        now.focused = focused == widget();
        now.readOnly = true;
        now.multiLine = true;
        return now;
    }

    // ---- the text ----
    QString text(int start, int end) const override { return page().mid(start, end - start); }
    int characterCount() const override { return int(page().size()); }
    int cursorPosition() const override { return characterCount(); }
    void setCursorPosition(int) override {}
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                         int* end) const override
    {
        const QString all = page();
        const auto [from, to] = pieceAt(all, offset, boundary);
        *start = from;
        *end = to;
        return all.mid(from, to - from);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                             int* end) const override
    {
        const QString all = page();
        const int at = pieceAt(all, offset, boundary).first;
        if (at == 0) {
            *start = *end = 0;
            return {};
        }
        return textAtOffset(at - 1, boundary, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                            int* end) const override
    {
        const QString all = page();
        const int after = pieceAt(all, offset, boundary).second;
        if (after >= all.size()) {
            *start = *end = int(all.size());
            return {};
        }
        return textAtOffset(after, boundary, start, end);
    }
    // Nothing is selected or selectable, nor drawn where a character could be pointed at.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QString page() const
    {
        return plainPage(static_cast<const platform::ui::Label*>(widget())->caption());
    }
    // The character around an offset, or the whole page for any longer piece: a screen
    // reader that comes onto the message reads the line the caret is on, and the page is
    // to be read whole (Japanese text has no spaces between its words anyway).
    static std::pair<int, int> pieceAt(const QString& all, int offset,
                                       QAccessible::TextBoundaryType boundary)
    {
        const int size = int(all.size());
        offset = std::clamp(offset, 0, size);
        if (boundary == QAccessible::CharBoundary)
            return {offset, std::min(offset + 1, size)};
        return {0, size};
    }
};

// An item of the ロード menu: what Qt makes of a menu item, with the slot's save described
// (Qt's own menu item has no description). A press is the click on it: the menu closes and
// the item is triggered, only while it is enabled.
class LoadItem : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    LoadItem(QAction* action, QMenu* menu) : action(action), menu(menu) {}

    bool isValid() const override { return action && menu; }
    QObject* object() const override { return action; }
    QWindow* window() const override { return menu ? menu->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::MenuItem; }

    QString text(QAccessible::Text kind) const override
    {
        if (!action)
            return {};
        if (kind == QAccessible::Name)
            return action->iconText();
        if (kind == QAccessible::Description)
            return describer ? describer(action) : QString();
        return {};
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect at = menu->actionGeometry(action);
        return {menu->mapToGlobal(at.topLeft()), at.size()};
    }

    QAccessible::State state() const override
    {
        QAccessible::State now;
        if (!isValid())
            return now;
        now.focusable = true;
        now.disabled = !action->isEnabled();
        now.invisible = !menu->isVisible() || !action->isVisible();
        now.focused = now.selected = menu->activeAction() == action;
        return now;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name != pressAction() || !action || !action->isEnabled())
            return;
        QMetaObject::invokeMethod(
            action,
            [item = action, in = menu] {
                if (!item || !item->isEnabled())
                    return;
                if (in)
                    in->hide();
                item->trigger();
            },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QAction> action;
    QPointer<QMenu> menu;
};

// A notification a screen reader reads out as it is shown.
class Announcement : public QAccessibleWidget {
public:
    explicit Announcement(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Notification) {}
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return widget()->property("announcement").toString();
        return QAccessibleWidget::text(kind);
    }
};

// The frame the keyboard's mark draws is no control of its own.
class Decoration : public QAccessibleWidget {
public:
    explicit Decoration(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Client) {}
    QAccessible::State state() const override
    {
        QAccessible::State now = QAccessibleWidget::state();
        now.invisible = true;
        return now;
    }
};

// The stage holds the title buttons in the order they are stacked, which is not the order
// they are shown in (the movie gallery's lies above the frame, below the end button); a
// screen reader takes them as they are shown, top to bottom.
class Stage : public QAccessibleWidget {
public:
    explicit Stage(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Client) {}

    int childCount() const override { return static_cast<int>(shown().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<QWidget*> all = shown();
        return index >= 0 && index < static_cast<int>(all.size())
                   ? QAccessible::queryAccessibleInterface(all[static_cast<std::size_t>(index)])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<QWidget*> all = shown();
        const auto at = std::find(all.begin(), all.end(), child ? child->object() : nullptr);
        return at == all.end() ? -1 : static_cast<int>(at - all.begin());
    }

private:
    std::vector<QWidget*> shown() const
    {
        std::vector<QWidget*> all;
        for (QObject* child : widget()->children()) {
            if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
                all.push_back(w);
        }
        std::stable_sort(all.begin(), all.end(), [](const QWidget* a, const QWidget* b) {
            return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
        });
        return all;
    }
};

QAccessibleInterface* makeInterface(const QString& className, QObject* object)
{
    if (auto* action = qobject_cast<QAction*>(object)) {
        QMenu* menu = described ? described->ui.LoadMenu : nullptr;
        return menu && menu->actions().contains(action) ? new LoadItem(action, menu) : nullptr;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !described)
        return nullptr;
    if (className == QLatin1String("view::FocusMark"))
        return new Decoration(widget);
    if (widget == announcer)
        return new Announcement(widget);
    if (widget == described->ui.Picture1->client())
        return new Stage(widget);
    const bool ours = className == QLatin1String("platform::ui::ImageButton") ||
                      className == QLatin1String("platform::ui::Label");
    if (!ours)
        return nullptr;
    if (widget == described->ui.Label1)
        return new Message(widget);
    if (isGameControl(*described, widget))
        return new GameControl(widget);
    return nullptr;
}

} // namespace

void installAccessibleWidgets()
{
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    (void)installed;
}

void describeWindow(const MainWindow* window)
{
    described = window;
    if (!window)
        return;
    // An interface Qt made for a control before the window was described (an event during
    // its construction) is dropped, so that the next question makes the control's own.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget != window->ui.Label1 && widget != window->ui.Picture1->client() &&
            !isGameControl(*window, widget))
            continue;
        QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
        if (made && !dynamic_cast<GameControl*>(made) && !dynamic_cast<Message*>(made) &&
            !dynamic_cast<Stage*>(made))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
    for (QAction* item : window->ui.LoadMenu->actions()) {
        QAccessibleInterface* made = QAccessible::queryAccessibleInterface(item);
        if (made && !dynamic_cast<LoadItem*>(made))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

void setDescriber(std::function<QString(const QObject*)> describe)
{
    describer = std::move(describe);
}

void setAnnouncer(QWidget* widget)
{
    announcer = widget;
}

void setReportedFocus(QWidget* widget)
{
    focused = widget;
}

QWidget* reportedFocus()
{
    return focused;
}

QString accessibleName(const MainWindow& window, const QWidget* widget)
{
    return controlName(window, widget).value_or(QString());
}

bool covered(const QWidget* widget)
{
    return platform::ui::clickableArea(widget).isEmpty();
}

} // namespace a11y
