#pragma once

#include <QString>
#include <functional>
#include <string>

class MainWindow;
struct EngineState;

// What the extras screens share across their files: the lock message, the seen test of the
// gallery and viewer, the list files' guard, and the parts of the shared arrow and play
// buttons that belong to the movie gallery and the scene replay list.

QString lockedMessage();

// Whether picture n counts as seen; numbers past the records (a last page that runs beyond
// 999) show the placeholder.
bool cgShownAsSeen(const EngineState& state, long n);

// The CG gallery's page: this many thumbnails, from EngineState::cgPageFirst on.
inline constexpr int cgPageSize = 16;
// The thumbnail a gallery cell shows for picture n: its own once seen, else the placeholder.
std::string cgThumbnailFile(const EngineState& state, long n);

// A list file that cannot be used keeps its screen closed: the player is told which file
// and what is wrong, and the title menu stays. True when `read` succeeded.
bool readExtrasList(MainWindow& window, const std::function<void()>& read);

void showMovieTitle(MainWindow& window);
void playShownMovie(MainWindow& window);

void previousScene(MainWindow& window);
void nextScene(MainWindow& window);
void startReplay(MainWindow& window);
