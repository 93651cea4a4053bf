#include "shell/main_window.h"

// Movies on the stage through the multimedia control: played once, or repeated by Timer3
// whenever the control reads stopped at the end.

void MainWindow::AVILoad(const std::string& name)
{
    PlayMovieFile(gameFolder().root().string() + "\\" + name);
}

// The control's properties and commands in the order the movie start has always set them.
void MainWindow::PlayMovieFile(const std::string& path)
{
    MMControl1.command("Close");
    MMControl1.DeviceType = "mpegvideo";
    MMControl1.FileName = path;
    MMControl1.hWndDisplay = ui.Picture1->client();
    MMControl1.setPropertyById(40, false);
    MMControl1.command("Open");
    MMControl1.command("Sound");
    MMControl1.Wait = true;
    MMControl1.command("Prev");
    MMControl1.command("Play");
}

void MainWindow::Timer3_Timer()
{
    if (MMControl1.Mode() == platform::MultimediaControl::modeStopped) {
        MMControl1.command("Prev");
        MMControl1.command("play");
    }
}
