/*
 * Loads pictures built into the program's resources by name, reports a missing one on standard
 * error, and turns them into icons and cursors.
 */
#include "platform/ui/design_pictures.h"

#include <QPixmap>
#include "platform/text.h"
#include <cstdio>

namespace platform::ui {

QImage designPicture(const char* name)
{
    QImage picture(QStringLiteral(":/") + QString::fromUtf8(name));
    // A name not found in the resources gives a null image, which is still returned after the
    // report.
    if (picture.isNull()) {
        std::fprintf(stderr, "vnplayer: %s\n",
                     platform::text(QT_TRANSLATE_NOOP("vnplayer", "the built-in picture %1 is missing"),
                                    {name})
                         .c_str());
    }
    return picture;
}

QIcon designIcon(const char* name)
{
    return QIcon(QPixmap::fromImage(designPicture(name)));
}

QCursor designCursor(const char* name)
{
    return QCursor(QPixmap::fromImage(designPicture(name)), 0, 0);
}

void useDesignCursor(QWidget* widget, const char* name)
{
    if (widget->cursor().shape() != Qt::BitmapCursor)
        widget->setCursor(designCursor(name));
}

} // namespace platform::ui
