#include "desktop/settings.h"

namespace desktop {

namespace {
const QString zoomKey = QStringLiteral("view/zoom");
const QString fullScreenKey = QStringLiteral("view/fullScreen");
const QString integerScaleKey = QStringLiteral("view/integerScale");
const QString clickToReadOnKey = QStringLiteral("input/clickToReadOn");
const QString soundfontKey = QStringLiteral("audio/soundfont");
const QString lastGameKey = QStringLiteral("game/lastFolder");
const QString skipUnreadKey = QStringLiteral("reading/skipUnread");
const QString autoReadSpeedKey = QStringLiteral("reading/autoReadSpeed");
const QString handOutTextKey = QStringLiteral("text/toClipboard");
const QString logTextKey = QStringLiteral("text/log");
constexpr int defaultAutoReadSpeed = 10;
} // namespace

Settings::Settings() : store(QStringLiteral("vnplayer"), QStringLiteral("vnplayer")) {}

int Settings::zoom() const
{
    return store.value(zoomKey, 1).toInt();
}

void Settings::setZoom(int zoom)
{
    store.setValue(zoomKey, zoom);
}

bool Settings::flag(const QString& key, bool byDefault) const
{
    return store.value(key, byDefault).toBool();
}

void Settings::setFlag(const QString& key, bool on)
{
    store.setValue(key, on);
}

QString Settings::soundfont() const
{
    return store.value(soundfontKey).toString();
}

QString Settings::lastGame() const
{
    return store.value(lastGameKey).toString();
}

void Settings::setLastGame(const QString& folder)
{
    store.setValue(lastGameKey, folder);
}

// A speed out of its range (an edited file) gives way to the usual one.
int Settings::autoReadSpeed() const
{
    bool number = false;
    const int speed = store.value(autoReadSpeedKey, defaultAutoReadSpeed).toInt(&number);
    return number && speed >= 1 && speed <= 100 ? speed : defaultAutoReadSpeed;
}

void Settings::setAutoReadSpeed(int charactersPerSecond)
{
    store.setValue(autoReadSpeedKey, charactersPerSecond);
}

bool Settings::fullScreen() const { return flag(fullScreenKey, false); }
void Settings::setFullScreen(bool on) { setFlag(fullScreenKey, on); }
bool Settings::integerScale() const { return flag(integerScaleKey, false); }
void Settings::setIntegerScale(bool on) { setFlag(integerScaleKey, on); }
bool Settings::clickToReadOn() const { return flag(clickToReadOnKey, true); }
void Settings::setClickToReadOn(bool on) { setFlag(clickToReadOnKey, on); }
bool Settings::skipUnread() const { return flag(skipUnreadKey, false); }
void Settings::setSkipUnread(bool on) { setFlag(skipUnreadKey, on); }
bool Settings::handOutText() const { return flag(handOutTextKey, false); }
void Settings::setHandOutText(bool on) { setFlag(handOutTextKey, on); }
bool Settings::logText() const { return flag(logTextKey, false); }
void Settings::setLogText(bool on) { setFlag(logTextKey, on); }

} // namespace desktop
