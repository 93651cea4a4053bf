/*
 * Records, and later puts back, the changeable state of the game controls, menu actions and timers
 * found under a root object. take clears its three lists, then fills them from findChildren;
 * widgets are filtered to the game's own control classes. restore replays the lists in the same
 * order. Entries hold QPointers, so a control destroyed in between is skipped rather than touched.
 */
#include "shell/widget_snapshot.h"

#include <QAction>

#include "platform/ui/widgets.h"

using platform::ui::ImageButton;
using platform::ui::Label;
using platform::ui::PictureBox;
using platform::ui::Shape;
using platform::ui::TextBox;
using platform::ui::Timer;

namespace {

// The game's own controls; the toolkit's inner widgets (a text box's scroll bars, the
// menu bar's) lay themselves out.
bool gameControl(QWidget* widget)
{
    // qobject_cast yields null for any other class, so a widget of none of these five types is
    // left out.
    return qobject_cast<PictureBox*>(widget) || qobject_cast<ImageButton*>(widget) ||
           qobject_cast<Label*>(widget) || qobject_cast<TextBox*>(widget) ||
           qobject_cast<Shape*>(widget);
}

} // namespace

void WidgetSnapshot::take(QObject& root)
{
    widgets.clear();
    actions.clear();
    timers.clear();
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (!gameControl(widget))
            continue;
        // The two empty fields are filled below by type: text for labels and text boxes, and a
        // picture for picture boxes and image buttons. A Shape keeps both empty.
        WidgetState state{widget, widget->geometry(), widget->isHidden(), widget->isEnabled(), {}, {}};
        if (auto* label = qobject_cast<Label*>(widget))
            state.text = label->caption();
        else if (auto* box = qobject_cast<TextBox*>(widget))
            state.text = box->text();
        else if (auto* picture = qobject_cast<PictureBox*>(widget))
            state.picture = picture->picture();
        else if (auto* button = qobject_cast<ImageButton*>(widget))
            state.picture = button->picture();
        widgets.push_back(std::move(state));
    }
    for (QAction* action : root.findChildren<QAction*>())
        actions.push_back({action, action->isEnabled(), action->isChecked(), action->isVisible()});
    for (Timer* timer : root.findChildren<Timer*>())
        timers.push_back({timer, timer->enabled()});
}

void WidgetSnapshot::restore() const
{
    for (const WidgetState& state : widgets) {
        QWidget* widget = state.widget;
        if (!widget)
            continue;
        // What a control shows first, then its place. A picture box draws its image again
        // only when it is next needed, at its place then, into the image it has or had at
        // that size.
        if (auto* label = qobject_cast<Label*>(widget)) {
            label->setCaption(state.text);
        } else if (auto* box = qobject_cast<TextBox*>(widget)) {
            box->setText(state.text);
        } else if (auto* picture = qobject_cast<PictureBox*>(widget)) {
            picture->restore(state.picture);
        } else if (auto* button = qobject_cast<ImageButton*>(widget)) {
            // Comparing cache keys skips setPicture when the button already holds the same shared
            // image.
            if (button->picture().cacheKey() != state.picture.cacheKey())
                button->setPicture(state.picture);
        }
        widget->setGeometry(state.geometry);
        widget->setHidden(state.hidden);
        widget->setEnabled(state.enabled);
    }
    for (const ActionState& state : actions) {
        if (!state.action)
            continue;
        state.action->setEnabled(state.enabled);
        // For an action that is not checkable, setChecked does nothing, so the stored false
        // changes nothing there.
        state.action->setChecked(state.checked);
        state.action->setVisible(state.visible);
    }
    // Timers are restored last, after every control and menu item is back as it was.
    for (const TimerState& state : timers)
        if (state.timer)
            state.timer->setEnabled(state.enabled);
}
