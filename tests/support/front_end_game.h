#pragma once

#include <QBuffer>
#include <QImage>

#include "platform/files/cp932.h"
#include "platform/mci/midi_bytes.h"
#include "support/scenario_window.h"

// The pictures and records of the front end, each picture a flat colour of its own so that
// a test can tell which one a widget shows. Pictures are stored losslessly (PNG bytes)
// under their game names; the player decides the format from the content.
inline QColor frontEndColour(const std::string& name)
{
    const std::size_t h = std::hash<std::string>{}(name);
    return QColor(static_cast<int>(h & 0xFF), static_cast<int>((h >> 8) & 0xFF),
                  static_cast<int>((h >> 16) & 0xFF));
}

inline void writeFlatPicture(const QString& folder, const std::string& name, QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(frontEndColour(name));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    writeGameFile(folder, name, bytes.toStdString());
}

inline const std::vector<std::string>& frontEndButtonPictures()
{
    static const std::vector<std::string> names = {
        "data/NewGame.bmp", "data/loadGame.bmp", "data/cgagain.bmp", "data/sceneagain.bmp",
        "data/music.bmp",   "data/anime.bmp",    "data/End.bmp",     "data/hatena.bmp",
        "data/load1.bmp",   "data/load2.bmp",    "data/load3.bmp",   "data/load4.bmp",
        "data/load5.bmp",   "data/load6.bmp",    "data/back.bmp"};
    return names;
}

// A game folder with everything start-up, the opening and the title menu read.
struct FrontEndWindow : ScenarioWindow {
    explicit FrontEndWindow(const std::string& script = "first\r\n.q\r\nsecond\r\n.\r\n",
                            const std::string& endList = "4\r\n0\r\n0\r\n0\r\n0\r\n")
        : ScenarioWindow(script)
    {
        const QString f = folder.path();
        for (const char* name :
             {"data/題字.jpg", "data/お断り.bmp", "data/題名.jpg", "data/nowload.jpg"})
            writeFlatPicture(f, name, QSize(640, 480));
        for (const std::string& name : frontEndButtonPictures())
            writeFlatPicture(f, name, QSize(211, 26));
        writeGameFile(f, "state.dat", " 1 \r\n 0 \r\n 1 \r\n");
        writeGameFile(f, "cgmode.dat", "3\r\n#FALSE#\r\n#TRUE#\r\n#FALSE#\r\n");
        writeGameFile(f, "endlist.dat", endList);
        writeGameFile(f, "midi/トキワのテーマ.mid", miditest::pianoPiece(4));
    }

    void load() { window->runHandler("Form_Load", [this] { window->Form_Load(); }); }
    void tick() { window->runHandler("Timer2_Timer", [this] { window->Timer2_Timer(); }); }
    void startAndOpen()
    {
        load();
        for (int i = 0; i < 4; ++i)
            tick();
    }
    void run(const char* name, void (MainWindow::*handler)())
    {
        window->runHandler(name, [this, handler] { ((*window).*handler)(); });
    }

    // The colour a picture box or button shows at its centre.
    static QColor shown(const QImage& picture)
    {
        return picture.pixelColor(picture.width() / 2, picture.height() / 2);
    }
    QColor stageColour() const { return shown(window->ui.Picture1->canvas()); }
};
