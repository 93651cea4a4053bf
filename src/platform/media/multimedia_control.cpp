#include "platform/media/multimedia_control.h"

#include <QString>

namespace platform {

void MultimediaControl::setPropertyById(int dispatchId, bool value)
{
    if (dispatchId == 14)
        property14 = value;
    else if (dispatchId == 40)
        property40 = value;
}

bool MultimediaControl::command(std::string_view name)
{
    static const char* const known[] = {"open", "close", "play", "stop", "prev", "sound"};
    const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    for (const char* candidate : known) {
        if (wanted.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0) {
            // No movie device can be opened yet, so every command finds the control closed.
            return true;
        }
    }
    return false;
}

} // namespace platform
