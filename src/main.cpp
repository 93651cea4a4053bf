// The player: finds the game folder, opens the window on it and runs until the game ends.

#include <QApplication>
#include <QScreen>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/ui/host.h"
#include "shell/main_window.h"

namespace {

const char* const usage =
    "Usage: vnplayer [GAME_FOLDER]\n"
    "Plays the visual novel in GAME_FOLDER (by default the folder of this program).\n"
    "The folder holds the scenario file 'datafile' and the game's pictures, music and\n"
    "records; the player writes its records (state.dat, save1.dat..save6.dat, cgmode.dat,\n"
    "endlist.dat) back into it.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

std::string versionText()
{
    return std::to_string(VNPLAYER_VERSION_MAJOR) + "." + std::to_string(VNPLAYER_VERSION_MINOR) +
           "." + std::to_string(VNPLAYER_VERSION_REVISION);
}

void centreOnScreen(QWidget& window)
{
    if (const QScreen* screen = window.screen()) {
        const QRect area = screen->availableGeometry();
        window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path folder;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vnplayer %s\n", versionText().c_str());
            return 0;
        }
        if (argv[i][0] == '-' || !folder.empty()) {
            std::fprintf(stderr, "vnplayer: unexpected argument '%s'\n%s", argv[i], usage);
            return 2;
        }
        folder = argv[i];
    }

    QApplication app(argc, argv);
    if (folder.empty())
        folder = QCoreApplication::applicationDirPath().toStdString();
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        std::fprintf(stderr, "vnplayer: the game folder '%s' does not exist or is not a folder\n",
                     folder.c_str());
        return 1;
    }

    platform::DesktopHost host;
    MainWindow window(WindowServices{host, platform::GameFolder(folder), false, true, true});
    host.setDialogParent(&window);
    window.runHandler("Form_Load", [&window] { window.Form_Load(); });
    if (host.programEnded())
        return host.exitStatus();
    centreOnScreen(window);
    window.show();
    return app.exec();
}
