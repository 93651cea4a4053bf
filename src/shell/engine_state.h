#pragma once

#include <cstdint>
#include <string>

#include "shell/bounded_array.h"

// The one record of state that every handler of the main window shares. Fields keep the
// names the handlers use; arrays keep the game's own bounds through BoundedArray, so
// endingFlags(1) is endingFlags[1] and an index outside the bounds is an error, not a
// stray write.
//
// Types: byte = std::uint8_t, int16 = std::int16_t, int32 = std::int32_t, flag = bool,
// text = std::string holding the game's raw CP932 bytes.

// A file number of the old sequential file API; 0 means no file is open.
using FileHandle = int;

struct EngineState {
    // Sound settings (state.dat): exactly 1 means on.
    std::uint8_t seSetting = 0;
    std::uint8_t voiceSetting = 0;
    std::uint8_t bgmSetting = 0;

    // Progress records.
    std::uint8_t endingFlagCount = 0;
    BoundedArray<std::uint8_t, 1, 4> endingFlags{};
    std::int16_t savePoint = 0;

    // Scenario reader and choices.
    FileHandle scriptFile = 0;
    BoundedArray<std::string, 0, 1> choiceLines{};
    bool loadingGame = false;

    // Scene replay.
    std::int16_t sceneCount = 0;
    BoundedArray<std::string, 1, 100> sceneTitles{};
    std::uint8_t replayMarker = 0;
    std::int16_t replayIndex = 0;

    // CG gallery and viewer.
    std::int16_t cgCount = 0;
    BoundedArray<bool, 1, 999> cgSeen{};
    std::int16_t cgPageFirst = 0;
    std::int16_t cgColumn = 0;
    std::int16_t cgIndex = 0;
    bool cgViewing = false;
    std::int16_t mouseX = 0;
    std::int16_t mouseY = 0;
    std::int16_t hoverColumn = 0;
    std::int16_t hoverRow = 0;

    // Music room and movie gallery.
    std::int16_t musicCount = 0;
    BoundedArray<std::string, 1, 10> musicTitles{};
    std::uint8_t musicIndex = 0;
    std::int16_t movieCount = 0;
    BoundedArray<std::string, 1, 100> movieTitles{};
    std::uint8_t movieIndex = 0;

    // Transitions.
    std::uint8_t transitionKind = 0;
    std::uint8_t transitionStep = 0;
    std::uint8_t masterIndex = 0;

    // Audio.
    bool midiOpen = false;
    std::string bgmName;
    std::string seName;
    std::string mciCommand;
    std::string mciReply; // the reply buffer; holds at most 255 characters
    double bgmLength = 0;
    std::int32_t apiResult = 0;

    // Screen-mode and sequence flags, in the order the screen-mode switch asks them.
    bool titleMode = false;
    bool gameMode = false;
    bool loadScreenMode = false;
    bool cgGalleryMode = false;
    bool musicRoomMode = false;
    bool sceneReplayMode = false;
    bool movieGalleryMode = false;
    bool openingRunning = false;

    // Loop counter shared by every list reader and writer and by the opening's tick count.
    std::int16_t listIndex = 0;
};

// The capacity of the shared MCI reply buffer.
inline constexpr std::size_t mciReplyCapacity = 255;
