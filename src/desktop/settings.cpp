#include "desktop/settings.h"

namespace desktop {

namespace {
const QString zoomKey = QStringLiteral("view/zoom");
const QString fullScreenKey = QStringLiteral("view/fullScreen");
const QString integerScaleKey = QStringLiteral("view/integerScale");
const QString clickToReadOnKey = QStringLiteral("input/clickToReadOn");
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

bool Settings::fullScreen() const
{
    return store.value(fullScreenKey, false).toBool();
}

void Settings::setFullScreen(bool on)
{
    store.setValue(fullScreenKey, on);
}

bool Settings::integerScale() const
{
    return store.value(integerScaleKey, false).toBool();
}

void Settings::setIntegerScale(bool on)
{
    store.setValue(integerScaleKey, on);
}

bool Settings::clickToReadOn() const
{
    return store.value(clickToReadOnKey, true).toBool();
}

void Settings::setClickToReadOn(bool on)
{
    store.setValue(clickToReadOnKey, on);
}

} // namespace desktop
