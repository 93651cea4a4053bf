#include "shell/main_window.h"

#include "platform/files/record_file.h"

// The six save slots: each keeps the number of the last save point passed, as one printed
// number line in "\saveK.dat".

std::string MainWindow::slotFileName(int slot)
{
    return "\\save" + std::to_string(slot) + ".dat";
}

void MainWindow::SaveSlot(int slot)
{
    platform::RecordWriter file(gameFolder(), slotFileName(slot));
    file.printNumber(state.savePoint);
    file.commit();
}

void MainWindow::save1_Click() { SaveSlot(1); }
void MainWindow::save2_Click() { SaveSlot(2); }
void MainWindow::save3_Click() { SaveSlot(3); }
void MainWindow::save4_Click() { SaveSlot(4); }
void MainWindow::save5_Click() { SaveSlot(5); }
void MainWindow::save6_Click() { SaveSlot(6); }
