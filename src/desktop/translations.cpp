/*
 * Under a Japanese locale only, installs the player's own catalogue from the resources and Qt's
 * qtbase catalogue, each only if it loads. The application owns both translators.
 */
#include "desktop/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace desktop {

void installTranslations(QCoreApplication& application)
{
    // A default-constructed QLocale is the application's default locale, normally the system's.
    const QLocale locale;
    if (locale.language() != QLocale::Japanese)
        return;
    auto* own = new QTranslator(&application);
    if (own->load(QStringLiteral(":/i18n/vnplayer_ja.qm")))
        QCoreApplication::installTranslator(own);
    auto* qt = new QTranslator(&application);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
}

} // namespace desktop
