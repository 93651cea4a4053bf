#include "shell/main_window.h"

#include "platform/files/record_file.h"

// Reads which pictures have been seen: the count, then one "#TRUE#"/"#FALSE#" per picture.
void MainWindow::ReadCGRecords()
{
    platform::RecordReader file(gameFolder(), "\\cgmode.dat");
    state.cgCount = static_cast<std::int16_t>(file.readNumber(INT16_MIN, state.cgSeen.last));
    for (state.listIndex = 1; state.listIndex <= state.cgCount; ++state.listIndex)
        state.cgSeen[state.listIndex] = file.readBool();
}
