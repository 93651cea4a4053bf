#include <QWidget>
#include <functional>
#include <ostream>
#include <gtest/gtest.h>

#include "platform/ui/widgets.h"

// Where a click can reach a widget: the area worked out from the stacking of the widgets
// around it, checked against Qt's own hit test at the points of that area and around it.

// A region as the rectangles it is made of.
static void PrintTo(const QRegion& region, std::ostream* out)
{
    *out << "{";
    for (const QRect& r : region)
        *out << " (" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
    *out << " }";
}

namespace {

// A window holding a box at (10, 10) and, in the box, the widget at (20, 20), 40 × 40.
struct Scene {
    Scene()
    {
        window.resize(200, 200);
        box->setGeometry(10, 10, 100, 100);
        widget->setGeometry(20, 20, 40, 40);
        window.show();
    }
    // A shown widget stacked above the last made, over `place` of `parent`.
    QWidget* add(QWidget* parent, const QRect& place)
    {
        auto* made = new QWidget(parent);
        made->setGeometry(place);
        made->show();
        return made;
    }
    QWidget* sibling(const QRect& place) { return add(box, place); }

    QWidget window;
    QWidget* box = new QWidget(&window);
    QWidget* widget = new QWidget(box);
};

// Whether a click at `point` of the widget lands on it, by Qt's hit test from the window.
bool clickLands(const Scene& scene, QPoint point)
{
    return scene.window.childAt(scene.widget->mapTo(&scene.window, point)) == scene.widget;
}

TEST(Widgets, AClickReachesWhatNoShownWidgetAboveCovers)
{
    const QRect whole(0, 0, 40, 40);
    const struct Case {
        const char* name;
        std::function<void(Scene&)> arrange;
        QRegion area;
        bool reachable;
    } cases[] = {
        {"alone", [](Scene&) {}, whole, true},
        {"under a sibling", [](Scene& s) { s.sibling({10, 10, 60, 60}); }, {}, false},
        {"half under a sibling", [](Scene& s) { s.sibling({20, 20, 20, 40}); }, QRect(20, 0, 20, 40),
         true},
        {"under two siblings", [](Scene& s) {
             s.sibling({20, 20, 20, 40});
             s.sibling({40, 20, 20, 40});
         }, {}, false},
        {"over a sibling", [](Scene& s) { s.sibling({10, 10, 60, 60})->lower(); }, whole, true},
        {"raised over a sibling", [](Scene& s) {
             s.sibling({10, 10, 60, 60});
             s.widget->raise();
         }, whole, true},
        {"under a hidden sibling", [](Scene& s) { s.sibling({10, 10, 60, 60})->hide(); }, whole,
         true},
        {"under a sibling the mouse goes through", [](Scene& s) {
             s.sibling({10, 10, 60, 60})->setAttribute(Qt::WA_TransparentForMouseEvents);
         }, whole, true},
        {"under a sibling with a hole", [](Scene& s) {
             s.sibling({10, 10, 60, 60})->setMask(QRegion(0, 0, 60, 60) - QRegion(20, 20, 10, 10));
         }, QRect(10, 10, 10, 10), true},
        {"under a sibling of its parent", [](Scene& s) { s.add(&s.window, {20, 20, 60, 60}); }, {},
         false},
        {"partly under a sibling of its parent", [](Scene& s) { s.add(&s.window, {0, 0, 50, 200}); },
         QRect(20, 0, 20, 40), true},
        {"under a hidden sibling of its parent",
         [](Scene& s) { s.add(&s.window, {20, 20, 60, 60})->hide(); }, whole, true},
        {"partly outside its parent", [](Scene& s) { s.widget->move(80, 70); },
         QRect(0, 0, 20, 30), true},
        {"outside its parent", [](Scene& s) { s.widget->move(120, 20); }, {}, false},
        {"disabled", [](Scene& s) { s.widget->setEnabled(false); }, whole, false},
        {"hidden", [](Scene& s) { s.widget->hide(); }, whole, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        c.arrange(scene);
        const QRegion area = platform::ui::clickableArea(scene.widget);
        EXPECT_EQ(area, c.area);
        EXPECT_EQ(platform::ui::reachable(scene.widget), c.reachable);
        if (!platform::ui::usable(scene.widget))
            continue;
        // Qt's hit test lands on the widget inside the area, and nowhere else on it.
        for (int y = 0; y < 40; y += 5) {
            for (int x = 0; x < 40; x += 5)
                EXPECT_EQ(clickLands(scene, {x, y}), area.contains(QPoint(x, y))) << x << "," << y;
        }
    }
}

} // namespace
