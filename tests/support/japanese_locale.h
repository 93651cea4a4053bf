#pragma once

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include "desktop/translations.h"

// The player as a user of a Japanese locale sees it, for the life of the object.
struct JapaneseLocale {
    JapaneseLocale()
    {
        QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
        desktop::installTranslations(*QCoreApplication::instance());
    }
    ~JapaneseLocale()
    {
        for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        QLocale::setDefault(QLocale::c());
    }
};
