/*
 * Keeps the player's settings in one QSettings store, each value under a fixed key. Flags and
 * bounded numbers are read through flag and number, which fall back to a default when the key is
 * absent or, for numbers, when the value is not a whole number in range. Sound levels are read
 * leniently, clamped and rounded, with an optional message. The last game folder is kept twice, as
 * text and as percent-encoded bytes, so lastGame can give back the exact bytes while they still
 * match the text.
 */
#include "desktop/settings.h"

#include <algorithm>
#include <cmath>

namespace desktop {

namespace {
const QString zoomKey = QStringLiteral("view/zoom");
const QString fullScreenKey = QStringLiteral("view/fullScreen");
const QString integerScaleKey = QStringLiteral("view/integerScale");
const QString clickToReadOnKey = QStringLiteral("input/clickToReadOn");
const QString soundfontKey = QStringLiteral("audio/soundfont");
// The last game as text, as earlier versions of the player keep it and read it, and the
// same path's bytes percent-encoded (plain ASCII in the file), which lose nothing.
const QString lastGameKey = QStringLiteral("game/lastFolder");
const QString lastGameBytesKey = QStringLiteral("game/lastFolderBytes");
const QString skipUnreadKey = QStringLiteral("reading/skipUnread");
const QString loadAsSavedKey = QStringLiteral("saves/loadAsSaved");
const QString autoReadSpeedKey = QStringLiteral("reading/autoReadSpeed");
const QString handOutTextKey = QStringLiteral("text/toClipboard");
const QString logTextKey = QStringLiteral("text/log");
const QString selfVoicingKey = QStringLiteral("speech/on");
const QString speechRateKey = QStringLiteral("speech/rate");
const QString speechVolumeKey = QStringLiteral("speech/volume");
// Used both when the key is absent and when the stored value falls outside 1 to 100.
constexpr int defaultAutoReadSpeed = 10;
} // namespace

// Organisation and application are both "vnplayer", giving the vnplayer/vnplayer.conf file the
// header names.
Settings::Settings() : store(QStringLiteral("vnplayer"), QStringLiteral("vnplayer")) {}

int Settings::zoom() const
{
    // Gives 1 when unset; unlike the values read through number, no range is checked here.
    return store.value(zoomKey, 1).toInt();
}

void Settings::setZoom(int zoom)
{
    store.setValue(zoomKey, zoom);
}

bool Settings::flag(const QString& key, bool byDefault) const
{
    // The default applies only when the key is absent; a stored value of any kind is converted by
    // QVariant.
    return store.value(key, byDefault).toBool();
}

void Settings::setFlag(const QString& key, bool on)
{
    store.setValue(key, on);
}

QString Settings::soundfont() const
{
    // Gives an empty string when unset, meaning no soundfont.
    return store.value(soundfontKey).toString();
}

// The bytes hold while the text beside them is theirs; an earlier version of the player
// that played another game since wrote only the text.
std::filesystem::path Settings::lastGame() const
{
    const QString text = store.value(lastGameKey).toString();
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(store.value(lastGameBytesKey).toString().toLatin1());
    // Bytes are used only if decoding them gives the stored text. E.g. a byte 0xFF gives a
    // replacement character in both, so they match; an older version that wrote other text alone
    // makes them differ, and the text wins. Empty bytes also fall back to the text.
    if (!bytes.isEmpty() && QString::fromUtf8(bytes) == text)
        return bytes.toStdString();
    return text.toStdString();
}

void Settings::setLastGame(const std::filesystem::path& folder)
{
    const QByteArray bytes = QByteArray::fromStdString(folder.native());
    store.setValue(lastGameKey, QString::fromUtf8(bytes));
    // Everything but unreserved characters and '/' becomes %XX, so the stored value is plain ASCII
    // that Latin-1 carries back unchanged.
    store.setValue(lastGameBytesKey, QString::fromLatin1(bytes.toPercentEncoding("/")));
}

int Settings::number(const QString& key, int byDefault, int lowest, int highest) const
{
    bool isNumber = false;
    const int value = store.value(key, byDefault).toInt(&isNumber);
    // E.g. speechVolume with a stored 150 gives 70, and stored text "abc" gives 70 too, because
    // toInt fails.
    return isNumber && value >= lowest && value <= highest ? value : byDefault;
}

int Settings::autoReadSpeed() const
{
    return number(autoReadSpeedKey, defaultAutoReadSpeed, 1, 100);
}

void Settings::setAutoReadSpeed(int charactersPerSecond)
{
    // Stored as given; the range is enforced only when it is read.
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
bool Settings::loadAsSaved() const { return flag(loadAsSavedKey, false); }
void Settings::setLoadAsSaved(bool on) { setFlag(loadAsSavedKey, on); }
bool Settings::handOutText() const { return flag(handOutTextKey, false); }
void Settings::setHandOutText(bool on) { setFlag(handOutTextKey, on); }
bool Settings::logText() const { return flag(logTextKey, false); }
void Settings::setLogText(bool on) { setFlag(logTextKey, on); }

bool Settings::selfVoicing() const { return flag(selfVoicingKey, false); }
void Settings::setSelfVoicing(bool on) { setFlag(selfVoicingKey, on); }
int Settings::speechRate() const { return number(speechRateKey, 0, -100, 100); }
void Settings::setSpeechRate(int percent) { store.setValue(speechRateKey, percent); }
int Settings::speechVolume() const { return number(speechVolumeKey, 70, 0, 100); }
void Settings::setSpeechVolume(int percent) { store.setValue(speechVolumeKey, percent); }

int Settings::volume(const QString& name, QString* problem) const
{
    const QString key = QStringLiteral("audio/%1_volume").arg(name);
    // An absent key gives 100 and leaves `problem` untouched.
    if (!store.contains(key))
        return 100;
    const QString text = store.value(key).toString().trimmed();
    bool isNumber = false;
    const double value = text.toDouble(&isNumber);
    // E.g. "150" gives 100, "-3" gives 0, "49.6" gives 50, and text that is no number, or NaN,
    // gives 100.
    const int taken = !isNumber || std::isnan(value) ? 100 : int(std::lround(std::clamp(value, 0.0, 100.0)));
    // A report is made when the text is no number or the level taken differs from it: "49.6" and
    // "150" are reported, "50.0" is not.
    if (problem && (!isNumber || taken != value)) {
        *problem = QStringLiteral("%1=%2 in %3 is not a level from 0 to 100; %4 is used")
                       .arg(key, text, store.fileName())
                       .arg(taken);
    }
    return taken;
}

void Settings::setVolume(const QString& name, int percent)
{
    // Stored as given; clamping and rounding happen only in volume.
    store.setValue(QStringLiteral("audio/%1_volume").arg(name), percent);
}

} // namespace desktop
