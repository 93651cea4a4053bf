#pragma once

#include <QObject>
#include <memory>
#include <optional>

class MainWindow;
class QAction;
class QMenu;

namespace desktop {
class Settings;
}
namespace platform {
class GameControllers;
}

namespace view {

class ReaderInput;
class ScaledDisplay;

// How the window is to be shown, from the command line; what is not given comes from the
// user's remembered choice, and without one the window is the game's own, at 1×.
struct ViewOptions {
    std::optional<int> zoom; // the largest that fits the screen when it does not
    bool fullScreen = false;
    bool integerScale = false;
};

// Everything the player adds around the game's window for today's screens and hands: the
// zoom and full screen, the keyboard, the wheel, game controllers and click-anywhere
// reading, and the "表示" menu that holds their settings (after the game's own menus,
// which stay as they are). It reaches the game only by showing its client area scaled and
// by pressing its buttons. It must go before the window.
class PlayerView : public QObject {
    Q_OBJECT
public:
    PlayerView(MainWindow& window, desktop::Settings& settings, const ViewOptions& options);
    ~PlayerView() override;

    // Shows the window as chosen: centred in a window, or full screen.
    void show();

    ScaledDisplay& display() { return *scaled; }
    ReaderInput& input() { return *keys; }
    QMenu* menu() const { return viewMenu; }

    // Starts listening for game controllers (SDL's subsystem takes a moment to start, so
    // the player does it once the window is up).
    void startControllers();
    platform::GameControllers* gameControllers() const { return controllers.get(); }

private:
    void buildMenu();
    void updateMenu();
    void chooseZoom(int zoom);
    void chooseFullScreen(bool on);
    void controllerPressed(int button);

    MainWindow& window;
    desktop::Settings& settings;
    std::unique_ptr<ScaledDisplay> scaled;
    std::unique_ptr<ReaderInput> keys;
    std::unique_ptr<platform::GameControllers> controllers;
    QMenu* viewMenu = nullptr;
    QAction* zoomItems[4] = {};
    QAction* fullScreenItem = nullptr;
    QAction* integerScaleItem = nullptr;
    QAction* clickItem = nullptr;
};

} // namespace view
