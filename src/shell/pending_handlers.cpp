#include "shell/main_window.h"

// Handlers and operations whose subsystems are not built yet. Each handler is wired to its
// widget or menu item already, and each operation is called at its place; each moves to its
// subsystem's folder, with its body, when that subsystem is built.



void MainWindow::AVILoad(const std::string&) {}
void MainWindow::PlayMovieFile(const std::string&) {}
void MainWindow::Timer3_Timer() {}




