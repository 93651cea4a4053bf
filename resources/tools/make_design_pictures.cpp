// Draws the player window's own design pictures (icons, cursors, buttons, buffer picture)
// and writes them into the folder given on the command line. Every picture is drawn here
// from scratch, so the set can be regenerated at any time:
//
//     make_design_pictures resources/
//
// Each file is read back after writing to make sure Qt can load it at the expected size.

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// One palette for every picture: deep navy grounds, amber marks, cream text.
const QColor kNight(0x0b, 0x12, 0x28);
const QColor kNavy(0x16, 0x22, 0x4a);
const QColor kNavyLight(0x2a, 0x3d, 0x75);
const QColor kAmber(0xf2, 0xa9, 0x3b);
const QColor kAmberLight(0xff, 0xd2, 0x7f);
const QColor kAmberDark(0xa8, 0x62, 0x12);
const QColor kCream(0xf5, 0xe6, 0xc8);
const QColor kGrey(0x7a, 0x80, 0x94);

const char *kFontFamily = "IPAPGothic";

// ---------------------------------------------------------------------------------------
// Canvas helpers

// A fully transparent ARGB canvas, for icons and cursors.
QImage transparentCanvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// A painter with antialiasing switched on, the default for everything but cursors.
void smooth(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

// A vertical navy gradient filling a rectangle, used by every opaque button ground.
QLinearGradient navyGradient(const QRectF &r)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, kNavyLight);
    g.setColorAt(1.0, kNight);
    return g;
}

// The round navy disc with an amber rim that the 32x32 button icons sit on.
void drawIconDisc(QPainter &p)
{
    QRadialGradient g(QPointF(13, 11), 18);
    g.setColorAt(0.0, kNavyLight);
    g.setColorAt(1.0, kNight);
    p.setBrush(g);
    p.setPen(QPen(kAmberDark, 1.5));
    p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
}

// A closed polygon filled with amber and edged with a darker amber line.
void drawAmberShape(QPainter &p, const QPolygonF &poly)
{
    QLinearGradient g(poly.boundingRect().topLeft(), poly.boundingRect().bottomLeft());
    g.setColorAt(0.0, kAmberLight);
    g.setColorAt(1.0, kAmber);
    p.setBrush(g);
    p.setPen(QPen(kAmberDark, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolygon(poly);
}

// Centred text in the house font; pixelSize keeps the size exact at tiny heights.
void drawCentredText(QPainter &p, const QRectF &r, const QString &text, int pixelSize,
                     const QColor &colour)
{
    QFont f(kFontFamily);
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::PreferAntialias);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
}

// ---------------------------------------------------------------------------------------
// 32x32 icons

// Program icon: three amber pines on a navy tile, a nod to an "amber forest".
QImage programIcon()
{
    QImage img = transparentCanvas(32, 32);
    QPainter p(&img);
    smooth(p);
    p.setBrush(navyGradient(QRectF(0, 0, 32, 32)));
    p.setPen(QPen(kAmberDark, 1.0));
    p.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 6, 6);
    // Ground line, then the pines from back to front so the middle one overlaps.
    p.setPen(Qt::NoPen);
    p.setBrush(kAmber);
    p.drawRect(QRectF(4, 27, 24, 1.5));
    // Trunks under each pine.
    p.setBrush(kAmberDark);
    for (qreal cx : {8.0, 16.0, 24.0})
        p.drawRect(QRectF(cx - 1, 23, 2, 4));
    // Side pines in dark amber so the bright middle pine stands in front of them.
    auto pine = [&](qreal cx, qreal top, qreal w, qreal h, const QColor &fill) {
        p.setPen(QPen(kNight, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(fill);
        p.drawPolygon(QPolygonF({QPointF(cx, top), QPointF(cx + w / 2, top + h),
                                 QPointF(cx - w / 2, top + h)}));
    };
    pine(8, 11, 11, 13, kAmberDark);
    pine(24, 11, 11, 13, kAmberDark);
    pine(16, 3, 15, 21, kAmber);
    // A light glint on the middle pine, like a drop of amber.
    p.setPen(Qt::NoPen);
    p.setBrush(kAmberLight);
    p.drawEllipse(QPointF(16, 16), 2.2, 2.2);
    return img;
}

// Read-on: an amber downward chevron pair on the navy disc ("continue reading").
QImage readOnIcon()
{
    QImage img = transparentCanvas(32, 32);
    QPainter p(&img);
    smooth(p);
    drawIconDisc(p);
    drawAmberShape(p, QPolygonF({QPointF(9, 9), QPointF(16, 15), QPointF(23, 9),
                                 QPointF(23, 13), QPointF(16, 19), QPointF(9, 13)}));
    drawAmberShape(p, QPolygonF({QPointF(9, 16), QPointF(16, 22), QPointF(23, 16),
                                 QPointF(23, 20), QPointF(16, 26), QPointF(9, 20)}));
    return img;
}

// Choice: a right-pointing amber marker with a small notch, on a transparent ground.
QImage choiceIcon()
{
    QImage img = transparentCanvas(32, 32);
    QPainter p(&img);
    smooth(p);
    drawAmberShape(p, QPolygonF({QPointF(4, 6), QPointF(18, 6), QPointF(28, 16),
                                 QPointF(18, 26), QPointF(4, 26), QPointF(10, 16)}));
    p.setPen(Qt::NoPen);
    p.setBrush(kCream);
    p.drawEllipse(QPointF(17, 16), 2.5, 2.5);
    return img;
}

// Previous page: an amber left arrow on the navy disc.
QImage cgBackIcon()
{
    QImage img = transparentCanvas(32, 32);
    QPainter p(&img);
    smooth(p);
    drawIconDisc(p);
    drawAmberShape(p, QPolygonF({QPointF(7, 16), QPointF(16, 8), QPointF(16, 13),
                                 QPointF(25, 13), QPointF(25, 19), QPointF(16, 19),
                                 QPointF(16, 24)}));
    return img;
}

// Back to title: a small amber house on the navy disc.
QImage systemBackIcon()
{
    QImage img = transparentCanvas(32, 32);
    QPainter p(&img);
    smooth(p);
    drawIconDisc(p);
    drawAmberShape(p, QPolygonF({QPointF(16, 7), QPointF(26, 16), QPointF(23, 16),
                                 QPointF(23, 25), QPointF(9, 25), QPointF(9, 16),
                                 QPointF(6, 16)}));
    // The door, cut out in navy.
    p.setPen(Qt::NoPen);
    p.setBrush(kNight);
    p.drawRoundedRect(QRectF(14, 18, 4, 7), 1, 1);
    return img;
}

// Next / play: an amber right-pointing triangle on the navy disc.
QImage goIcon()
{
    QImage img = transparentCanvas(32, 32);
    QPainter p(&img);
    smooth(p);
    drawIconDisc(p);
    drawAmberShape(p, QPolygonF({QPointF(12, 8), QPointF(24, 16), QPointF(12, 24)}));
    return img;
}

// ---------------------------------------------------------------------------------------
// Cursors: drawn without antialiasing in a handful of flat colours, tip at (0,0).

// The classic pointer outline with its tip at the top-left pixel.
QPolygon pointerOutline()
{
    return QPolygon({QPoint(0, 0), QPoint(0, 17), QPoint(4, 13), QPoint(7, 20),
                     QPoint(10, 19), QPoint(7, 12), QPoint(12, 12)});
}

// A pointer filled with one colour and a black edge, plus a small badge bottom-right.
QImage cursorPicture(const QColor &fill, const std::function<void(QPainter &)> &badge)
{
    QImage img = transparentCanvas(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(fill);
    p.drawPolygon(pointerOutline());
    badge(p);
    return img;
}

// Read-on cursor: a cream pointer with an amber down-triangle badge.
QImage readOnCursor()
{
    return cursorPicture(kCream, [](QPainter &p) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(kAmber);
        p.drawPolygon(QPolygon({QPoint(11, 15), QPoint(21, 15), QPoint(16, 21)}));
    });
}

// Choice cursor: an amber pointer with a cream dot badge.
QImage choiceCursor()
{
    return cursorPicture(kAmber, [](QPainter &p) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(kCream);
        p.drawEllipse(QRect(11, 14, 7, 7));
    });
}

// ---------------------------------------------------------------------------------------
// 35x32 music-room buttons: opaque navy tile with an amber glyph.

QImage musicTile()
{
    QImage img(35, 32, QImage::Format_RGB32);
    img.fill(kNight);
    QPainter p(&img);
    smooth(p);
    p.setBrush(navyGradient(QRectF(0, 0, 35, 32)));
    p.setPen(QPen(kAmberDark, 1.0));
    p.drawRoundedRect(QRectF(0.5, 0.5, 34, 31), 4, 4);
    return img;
}

// Previous entry: two amber triangles pointing left.
QImage musicBack()
{
    QImage img = musicTile();
    QPainter p(&img);
    smooth(p);
    drawAmberShape(p, QPolygonF({QPointF(17, 8), QPointF(17, 24), QPointF(6, 16)}));
    drawAmberShape(p, QPolygonF({QPointF(29, 8), QPointF(29, 24), QPointF(18, 16)}));
    return img;
}

// Next entry: two amber triangles pointing right.
QImage musicGo()
{
    QImage img = musicTile();
    QPainter p(&img);
    smooth(p);
    drawAmberShape(p, QPolygonF({QPointF(6, 8), QPointF(6, 24), QPointF(17, 16)}));
    drawAmberShape(p, QPolygonF({QPointF(18, 8), QPointF(18, 24), QPointF(29, 16)}));
    return img;
}

// Stop: an amber square.
QImage musicStop()
{
    QImage img = musicTile();
    QPainter p(&img);
    smooth(p);
    drawAmberShape(p, QPolygonF(QRectF(10.5, 9, 14, 14)));
    return img;
}

// ---------------------------------------------------------------------------------------
// 211x26 title-menu buttons and the buffer picture

// A navy bar with an amber frame, small amber diamonds at both ends and a centred label.
QImage titleButton(const QString &label, bool locked)
{
    QImage img(211, 26, QImage::Format_RGB32);
    img.fill(kNight);
    QPainter p(&img);
    smooth(p);
    const QColor edge = locked ? kGrey : kAmber;
    p.setBrush(navyGradient(QRectF(0, 0, 211, 26)));
    p.setPen(QPen(edge, 1.0));
    p.drawRoundedRect(QRectF(0.5, 0.5, 210, 25), 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(edge);
    for (qreal cx : {14.0, 197.0})
        p.drawPolygon(QPolygonF({QPointF(cx, 9), QPointF(cx + 4, 13), QPointF(cx, 17),
                                 QPointF(cx - 4, 13)}));
    drawCentredText(p, QRectF(0, 0, 211, 26), label, 16, locked ? kGrey : kCream);
    return img;
}

// The off-screen buffer picture: a quiet navy-to-black vertical gradient.
QImage bufferPicture()
{
    QImage img(640, 480, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 480);
    g.setColorAt(0.0, kNavy);
    g.setColorAt(1.0, QColor(0x04, 0x06, 0x10));
    p.fillRect(img.rect(), g);
    return img;
}

// ---------------------------------------------------------------------------------------
// Writing and checking

// An ICO holding one PNG-compressed entry; used only when Qt has no ICO writer.
bool writePngIco(const QImage &img, const QString &path)
{
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    if (!img.save(&buf, "PNG"))
        return false;
    QByteArray out;
    auto put16 = [&](quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    auto put32 = [&](quint32 v) { put16(quint16(v & 0xffff)); put16(quint16(v >> 16)); };
    put16(0); put16(1); put16(1);                           // ICONDIR: reserved, type, count
    out.append(char(img.width() & 0xff)).append(char(img.height() & 0xff));
    out.append(char(0)).append(char(0));                    // no palette, reserved
    put16(1); put16(32);                                    // planes, bits per pixel
    put32(quint32(png.size())); put32(6 + 16);              // payload size and offset
    out.append(png);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(out) == out.size();
}

// Writes one picture in the format its file name asks for; BMPs are forced to 24 bits.
bool writePicture(const QImage &img, const QString &path, const QByteArray &format)
{
    if (format == "ico" && !QImageWriter::supportedImageFormats().contains("ico"))
        return writePngIco(img, path);
    QImageWriter w(path, format);
    if (format == "jpg")
        w.setQuality(95);
    QImage out = img;
    if (format == "bmp" || format == "jpg")
        out = img.convertToFormat(QImage::Format_RGB888);
    else
        out = img.convertToFormat(QImage::Format_ARGB32);
    if (!w.write(out)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path),
                     qPrintable(w.errorString()));
        return false;
    }
    return true;
}

// Reads a written file back and checks that Qt sees the size we drew.
bool verifyPicture(const QString &path, QSize expected)
{
    QImageReader r(path);
    const QByteArray detected = r.format();   // asked before read(), which forgets it
    const QImage back = r.read();
    if (back.isNull() || back.size() != expected) {
        std::fprintf(stderr, "check failed for %s: %s\n", qPrintable(path),
                     qPrintable(r.errorString()));
        return false;
    }
    std::printf("ok %-22s %dx%d %s\n", qPrintable(QFileInfo(path).fileName()), back.width(),
                back.height(), detected.constData());
    return true;
}

struct Picture {
    const char *name;
    std::function<QImage()> draw;
};

// The full list of pictures, by file name; the suffix decides the file format.
std::vector<Picture> allPictures()
{
    return {
        {"program.ico", programIcon},
        {"readon.ico", readOnIcon},
        {"choice.ico", choiceIcon},
        {"cursor_readon.ico", readOnCursor},
        {"cursor_choice.ico", choiceCursor},
        {"cgback.ico", cgBackIcon},
        {"systemback.ico", systemBackIcon},
        {"go.ico", goIcon},
        {"musicback.bmp", musicBack},
        {"musicgo.jpg", musicGo},
        {"musicstop.bmp", musicStop},
        {"title_newgame.bmp", [] { return titleButton(QStringLiteral("はじめから"), false); }},
        {"title_load.bmp", [] { return titleButton(QStringLiteral("つづきから"), false); }},
        {"title_locked.bmp", [] { return titleButton(QStringLiteral("？？？"), true); }},
        {"title_locked.jpg", [] { return titleButton(QStringLiteral("？？？"), true); }},
        {"title_end.bmp", [] { return titleButton(QStringLiteral("おわり"), false); }},
        {"buffer.jpg", bufferPicture},
    };
}

} // namespace

int main(int argc, char **argv)
{
    // Text drawing needs a GUI application, but never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir outDir(QString::fromLocal8Bit(argv[1]));
    if (!outDir.mkpath(".")) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    bool allOk = true;
    for (const Picture &pic : allPictures()) {
        const QString path = outDir.filePath(QString::fromLatin1(pic.name));
        const QImage img = pic.draw();
        const QByteArray format = QFileInfo(path).suffix().toLatin1();
        allOk = writePicture(img, path, format) && verifyPicture(path, img.size()) && allOk;
    }
    return allOk ? 0 : 1;
}
