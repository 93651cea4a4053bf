#pragma once

#include <string>

class MainWindow;

// The window's own making, shared between the files of the shell: the widgets and menus,
// the wiring of every event to its handler, and the report of a record write that failed
// on the writer's thread.
void buildWidgetSet(MainWindow& window, bool manualClock);
void wireHandlers(MainWindow& window);
void reportFailedRecordWrite(MainWindow& window, const std::string& message);
