/*
 * Translates a source text through Qt's "vnplayer" context, then fills its %1 to %9 placeholders
 * from the arguments in one left-to-right scan; text() gives the same result as a standard string.
 */
#include "platform/text.h"

#include <QCoreApplication>
#include <QString>
#include <vector>

namespace platform {

QString qtext(const char* source, std::initializer_list<std::string> arguments)
{
    const QString translated = QCoreApplication::translate("vnplayer", source);
    const std::vector<std::string> values(arguments);
    QString result;
    result.reserve(translated.size());
    for (qsizetype i = 0; i < translated.size(); ++i) {
        const QChar c = translated[i];
        const bool placeholder = c == QLatin1Char('%') && i + 1 < translated.size() &&
                                 translated[i + 1] >= QLatin1Char('1') &&
                                 translated[i + 1] <= QLatin1Char('9');
        if (!placeholder) {
            result += c;
            continue;
        }
        // The digit after % picks the argument: %3 gives index 2.
        const std::size_t index = std::size_t(translated[i + 1].unicode() - '1');
        // A placeholder with no matching argument stays as written: its % is copied here and its
        // digit on the next pass, so %4 with three arguments stays %4.
        if (index >= values.size()) {
            result += c;
            continue;
        }
        result += QString::fromStdString(values[index]);
        ++i;
    }
    return result;
}

std::string text(const char* source, std::initializer_list<std::string> arguments)
{
    return qtext(source, arguments).toStdString();
}

} // namespace platform
