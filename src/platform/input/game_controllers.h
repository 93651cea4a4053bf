#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <map>

namespace platform {

// The game controllers plugged in (SDL's game-controller API), reported as the buttons the
// player presses. It costs nothing while none is plugged in: the input device folder is
// watched for a new device, and only while a controller is open are its events read, a
// few dozen times a second. A controller plugged in while the game runs works at once.
class GameControllers : public QObject {
    Q_OBJECT
public:
    enum class Button { South, East, Up, Down, Left, Right, Start };

    // Starts SDL's game-controller subsystem; without it (no SDL support, no devices) the
    // object reports nothing and costs nothing.
    explicit GameControllers(QObject* parent = nullptr);
    ~GameControllers() override;

    int openCount() const { return int(open.size()); }

    // Reads what SDL has queued now: new and removed controllers, button presses. Called
    // by the watch and the poll; tests may call it too.
    void readEvents();

signals:
    void pressed(Button button);

private:
    void openController(int deviceIndex);
    void closeController(int instanceId);
    void updatePolling();

    bool started = false;
    QFileSystemWatcher devices;
    QTimer poll;
    std::map<int, void*> open; // by SDL instance id: the SDL_GameController
};

} // namespace platform
