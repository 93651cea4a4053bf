#include "platform/input/game_controllers.h"

#include <SDL2/SDL.h>

namespace platform {

namespace {

constexpr int pollIntervalMs = 16;

// The buttons the player uses, by SDL's names for them (the south button is A on an Xbox
// pad, the east one B).
bool mapButton(Uint8 button, GameControllers::Button& out)
{
    using Button = GameControllers::Button;
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: out = Button::South; return true;
    case SDL_CONTROLLER_BUTTON_B: out = Button::East; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: out = Button::Up; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = Button::Down; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = Button::Left; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = Button::Right; return true;
    case SDL_CONTROLLER_BUTTON_START: out = Button::Start; return true;
    default: return false;
    }
}

} // namespace

GameControllers::GameControllers(QObject* parent) : QObject(parent)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!started)
        return;
    poll.setInterval(pollIntervalMs);
    connect(&poll, &QTimer::timeout, this, &GameControllers::readEvents);
    // A device plugged in appears in the input folder; SDL learns of it at the next read.
    devices.addPath(QStringLiteral("/dev/input"));
    connect(&devices, &QFileSystemWatcher::directoryChanged, this, [this] {
        QTimer::singleShot(250, this, &GameControllers::readEvents);
    });
    readEvents();
}

GameControllers::~GameControllers()
{
    for (const auto& [id, controller] : open)
        SDL_GameControllerClose(static_cast<SDL_GameController*>(controller));
    if (started)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void GameControllers::readEvents()
{
    if (!started)
        return;
    SDL_Event event;
    // Only the controller events: the sound's own events stay for SDL.
    SDL_PumpEvents();
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_CONTROLLERAXISMOTION,
                          SDL_CONTROLLERSENSORUPDATE) > 0) {
        switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: openController(event.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: closeController(event.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN: {
            Button button;
            if (mapButton(event.cbutton.button, button))
                emit pressed(button);
            break;
        }
        default: break;
        }
    }
    // Joystick events of the same devices are not needed: they are dropped, so the queue
    // does not fill while a controller is in use.
    SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_JOYBATTERYUPDATED);
    updatePolling();
}

void GameControllers::openController(int deviceIndex)
{
    if (!SDL_IsGameController(deviceIndex))
        return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller)
        return;
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (open.count(id)) {
        SDL_GameControllerClose(controller);
        return;
    }
    open[id] = controller;
}

void GameControllers::closeController(int instanceId)
{
    const auto found = open.find(instanceId);
    if (found == open.end())
        return;
    SDL_GameControllerClose(static_cast<SDL_GameController*>(found->second));
    open.erase(found);
}

void GameControllers::updatePolling()
{
    if (open.empty())
        poll.stop();
    else if (!poll.isActive())
        poll.start();
}

} // namespace platform
