#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class MainWindow;
class QAction;
class QMenu;
class QSlider;
class QWidget;

namespace desktop {
class Settings;
}
namespace platform {
class Mixer;
}

namespace levels {

// The player's own hand on the sound: a level for each kind of sound (音楽 the MIDI music,
// 効果音 the sound effects, 声 the voices, ムービー the movies' sound) and a master level
// (全体), set in a small window (表示 → 音量…) and remembered in the user's configuration;
// and a mute (表示 → 消音, M) that silences everything and brings it back as it was, not
// remembered. The game's own on/off settings keep their meaning: off is silent whatever the
// level. It reaches the game only through the mixer's levels. At 100 % everywhere, the
// default, the sound is bit for bit what it would be without it.
class SoundLevels : public QObject {
    Q_OBJECT
public:
    // The levels, in the order of their sliders.
    enum Level { Music, Effects, Voices, Movies, Master };
    static constexpr int levelCount = 5;

    SoundLevels(MainWindow& window, desktop::Settings& settings, QMenu* menu);
    ~SoundLevels() override;

    int level(Level which) const { return percents[which]; }
    void setLevel(Level which, int percent);
    bool muted() const;

    // The window of sliders, made when it is first opened.
    void openPanel();
    QWidget* panel() const { return panelWindow; }
    QSlider* slider(Level which) const { return sliders[which]; }

    // What a level is called in the window and in the configuration.
    static QString caption(Level which);
    static QString settingName(Level which);

private:
    void apply(Level which);
    void buildPanel();

    MainWindow& window;
    desktop::Settings& settings;
    platform::Mixer& mixer;
    int percents[levelCount] = {100, 100, 100, 100, 100};
    QAction* muteItem = nullptr;
    QPointer<QWidget> panelWindow;
    QSlider* sliders[levelCount] = {};
};

} // namespace levels
