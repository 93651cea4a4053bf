#pragma once

#include <QSettings>

#include <filesystem>

namespace desktop {

// The player's own settings, kept in the user's configuration folder (Qt's settings:
// $XDG_CONFIG_HOME/vnplayer/vnplayer.conf), never in the game folder. Only what the
// player adds around the game is kept here; the game's own settings stay in state.dat.
class Settings {
public:
    Settings();

    // How the window is shown.
    int zoom() const;
    void setZoom(int zoom);
    bool fullScreen() const;
    void setFullScreen(bool on);
    bool integerScale() const;
    void setIntegerScale(bool on);

    // The General MIDI soundfont the user named; empty for none.
    QString soundfont() const;

    // The game folder played last; empty for none. Kept byte for byte, so that a folder
    // whose name is not UTF-8 (raw code page 932 bytes from a Windows disc) is found again.
    std::filesystem::path lastGame() const;
    void setLastGame(const std::filesystem::path& folder);

    // A click on the stage or the message area reads on (on unless turned off).
    bool clickToReadOn() const;
    void setClickToReadOn(bool on);

    // Skipping goes on past pages never read before (off: it stops at the first one).
    bool skipUnread() const;
    void setSkipUnread(bool on);
    // How fast auto-read reads on, in characters a second (1 to 100; 10 unless set).
    int autoReadSpeed() const;
    void setAutoReadSpeed(int charactersPerSecond);

    // A load from a slot saved in the player brings back the stage's picture and the music
    // of the save, not the loading picture and silence (off unless turned on).
    bool loadAsSaved() const;
    void setLoadAsSaved(bool on);

    // Each new page is put on the clipboard; each page is appended to the text log.
    bool handOutText() const;
    void setHandOutText(bool on);
    bool logText() const;
    void setLogText(bool on);

    // Reading aloud: on or off, and its rate (-100 slowest to 100 fastest; 0 unless set) and
    // volume (0 to 100; 70 unless set), as percentages of the speech service's range.
    bool selfVoicing() const;
    void setSelfVoicing(bool on);
    int speechRate() const;
    void setSpeechRate(int percent);
    int speechVolume() const;
    void setSpeechVolume(int percent);

    // A sound level in percent, 0 to 100 (100 unless set), by its name: music, effects,
    // voices, movies or master (kept as audio/<name>_volume). A value out of range, or not a
    // whole number, is taken as the nearest valid one (100 for no number at all), and
    // `problem`, when given, says so.
    int volume(const QString& name, QString* problem = nullptr) const;
    void setVolume(const QString& name, int percent);

private:
    bool flag(const QString& key, bool byDefault) const;
    // A whole number in its range; one out of it (an edited file) gives way to the usual one.
    int number(const QString& key, int byDefault, int lowest, int highest) const;
    void setFlag(const QString& key, bool on);

    mutable QSettings store;
};

} // namespace desktop
