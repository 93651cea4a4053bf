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
        WidgetState state{widget, widget->geometry(), widget->isHidden(), widget->isEnabled(), {}, {}, {}};
        if (auto* label = qobject_cast<Label*>(widget))
            state.text = label->caption();
        else if (auto* box = qobject_cast<TextBox*>(widget))
            state.text = box->text();
        else if (auto* picture = qobject_cast<PictureBox*>(widget)) {
            state.picture = picture->picture();
            state.drawn = picture->image();
        } else if (auto* button = qobject_cast<ImageButton*>(widget))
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
        // What a control shows first, then its place: a picture box that gets its place
        // back finds the image it had there, and makes none anew.
        if (auto* label = qobject_cast<Label*>(widget)) {
            label->setCaption(state.text);
        } else if (auto* box = qobject_cast<TextBox*>(widget)) {
            box->setText(state.text);
        } else if (auto* picture = qobject_cast<PictureBox*>(widget)) {
            // Only what changed is put back.
            if (picture->picture().cacheKey() != state.picture.cacheKey() ||
                picture->image().cacheKey() != state.drawn.cacheKey())
                picture->restore(state.picture, state.drawn);
        } else if (auto* button = qobject_cast<ImageButton*>(widget)) {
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
        state.action->setChecked(state.checked);
        state.action->setVisible(state.visible);
    }
    for (const TimerState& state : timers)
        if (state.timer)
            state.timer->setEnabled(state.enabled);
}
