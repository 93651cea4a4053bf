#include "view/player_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <algorithm>
#include <cstdio>

#include "desktop/settings.h"
#include "platform/input/game_controllers.h"
#include "shell/main_window.h"
#include "view/reader_input.h"
#include "view/scaled_display.h"

namespace view {

namespace {

void centreOnScreen(QWidget& window)
{
    if (const QScreen* screen = window.screen()) {
        const QRect area = screen->availableGeometry();
        window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
    }
}

// A key as the keyboard would give it, to whatever has the keyboard now: an open menu, a
// message box, or the window; nothing while another program's window is in front.
void sendKey(int key)
{
    QWidget* target = QApplication::activePopupWidget();
    if (!target && QApplication::activeWindow()) {
        target = QApplication::activeModalWidget();
        if (!target)
            target = QApplication::focusWidget();
        if (!target)
            target = QApplication::activeWindow();
    }
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

QAction* checkableItem(QMenu* menu, const QString& caption)
{
    QAction* item = menu->addAction(caption);
    item->setCheckable(true);
    return item;
}

} // namespace

PlayerView::PlayerView(MainWindow& window, desktop::Settings& settings, const ViewOptions& options)
    : window(window), settings(settings),
      scaled(std::make_unique<ScaledDisplay>(window, *window.ui.Picture1->parentWidget())),
      keys(std::make_unique<ReaderInput>(window))
{
    keys->setClickToReadOn(settings.clickToReadOn());
    keys->setEscape([this] {
        if (!scaled->fullScreen())
            return false;
        chooseFullScreen(false);
        return true;
    });
    buildMenu();
    scaled->setIntegerScale(options.integerScale || settings.integerScale());
    // A zoom whose window would not fit the screen gives way to the largest that does; one
    // asked for on the command line says so.
    int zoom = options.zoom.value_or(settings.zoom());
    if (const int fitting = scaled->largestFittingZoom(); zoom > fitting) {
        if (options.zoom)
            std::fprintf(stderr, "vnplayer: --zoom %d does not fit the screen; shown at %d×\n",
                         zoom, fitting);
        zoom = fitting;
    }
    if (zoom != 1)
        scaled->setZoom(zoom);
    if (options.fullScreen || settings.fullScreen())
        scaled->setFullScreen(true);
    connect(scaled.get(), &ScaledDisplay::changed, this, &PlayerView::updateMenu);
    updateMenu();
}

// The window's own widgets go back to it before anything of the view does.
PlayerView::~PlayerView()
{
    controllers.reset();
    keys.reset();
    scaled.reset();
}

void PlayerView::show()
{
    if (scaled->fullScreen()) {
        window.showFullScreen();
        return;
    }
    centreOnScreen(window);
    window.show();
}

void PlayerView::startControllers()
{
    if (controllers)
        return;
    controllers = std::make_unique<platform::GameControllers>();
    connect(controllers.get(), &platform::GameControllers::pressed, this,
            [this](platform::GameControllers::Button button) { controllerPressed(int(button)); });
}

// The south button does what Enter does, the east one what Esc does, the pad what the
// arrows do; Start opens the menu bar, whose menus the pad and the buttons then work.
void PlayerView::controllerPressed(int button)
{
    using Button = platform::GameControllers::Button;
    switch (Button(button)) {
    case Button::South: sendKey(Qt::Key_Return); break;
    case Button::East: sendKey(Qt::Key_Escape); break;
    case Button::Up: sendKey(Qt::Key_Up); break;
    case Button::Down: sendKey(Qt::Key_Down); break;
    case Button::Left: sendKey(Qt::Key_Left); break;
    case Button::Right: sendKey(Qt::Key_Right); break;
    case Button::Start: {
        QMenuBar* bar = window.menuBar();
        const QList<QAction*> menus = bar->actions();
        const auto first = std::find_if(menus.begin(), menus.end(),
                                         [](QAction* item) { return item->isEnabled(); });
        if (first != menus.end() && window.isActiveWindow() && !QApplication::activePopupWidget())
            bar->setActiveAction(*first);
        break;
    }
    }
}

void PlayerView::buildMenu()
{
    viewMenu = window.menuBar()->addMenu(QStringLiteral("表示"));
    QMenu* zoomMenu = viewMenu->addMenu(QStringLiteral("拡大"));
    for (int zoom = 1; zoom <= ScaledDisplay::largestZoom; ++zoom) {
        QAction* item = checkableItem(zoomMenu, QStringLiteral("%1倍").arg(zoom));
        item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + zoom)));
        connect(item, &QAction::triggered, this, [this, zoom] { chooseZoom(zoom); });
        zoomItems[zoom - 1] = item;
    }
    fullScreenItem = checkableItem(viewMenu, QStringLiteral("全画面"));
    fullScreenItem->setShortcuts({QKeySequence(Qt::Key_F11), QKeySequence(Qt::ALT | Qt::Key_Return),
                                  QKeySequence(Qt::ALT | Qt::Key_Enter)});
    // A held key presses once: its repeats would toggle it back and forth.
    fullScreenItem->setAutoRepeat(false);
    connect(fullScreenItem, &QAction::triggered, this,
            [this] { chooseFullScreen(!scaled->fullScreen()); });
    integerScaleItem = checkableItem(viewMenu, QStringLiteral("全画面を整数倍で表示"));
    connect(integerScaleItem, &QAction::triggered, this, [this] {
        scaled->setIntegerScale(!scaled->integerScale());
        this->settings.setIntegerScale(scaled->integerScale());
    });
    viewMenu->addSeparator();
    clickItem = checkableItem(viewMenu, QStringLiteral("クリックで読み進める"));
    connect(clickItem, &QAction::triggered, this, [this] {
        keys->setClickToReadOn(!keys->clickToReadOn());
        this->settings.setClickToReadOn(keys->clickToReadOn());
        updateMenu();
    });
    // The screen may have changed since: which zooms fit is asked each time it opens.
    connect(viewMenu, &QMenu::aboutToShow, this, &PlayerView::updateMenu);
}

// The marks are set by hand (an exclusive group would draw bullets, not checks); a zoom
// whose window would not fit the screen is greyed out.
void PlayerView::updateMenu()
{
    for (int zoom = 1; zoom <= ScaledDisplay::largestZoom; ++zoom) {
        QAction* item = zoomItems[zoom - 1];
        const bool current = zoom == scaled->zoom() && !scaled->fullScreen();
        item->setChecked(current);
        item->setEnabled(current || scaled->fits(zoom));
    }
    fullScreenItem->setChecked(scaled->fullScreen());
    integerScaleItem->setChecked(scaled->integerScale());
    clickItem->setChecked(keys->clickToReadOn());
}

void PlayerView::chooseZoom(int zoom)
{
    const bool wasFull = scaled->fullScreen();
    if (wasFull)
        scaled->setFullScreen(false);
    scaled->setZoom(zoom);
    settings.setZoom(scaled->zoom());
    settings.setFullScreen(false);
    centreOnScreen(window);
}

void PlayerView::chooseFullScreen(bool on)
{
    scaled->setFullScreen(on);
    settings.setFullScreen(on);
    if (!on)
        centreOnScreen(window);
}

} // namespace view
