#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/files/game_folder.h"

// The open scenario file: its bytes, the read position (the story's only program counter)
// and an index of its command lines, so that a jump finds its label without reading the
// file again from the top.
//
// A line ends at CR LF or at a lone CR; a lone LF stays in the line; the terminator is
// dropped and nothing else is changed. A last line without a terminator is a line too.
class ScenarioFile {
public:
    // Opens the file the game path names and indexes it. Throws FileNotFoundError or
    // FileAccessError naming it.
    void open(const platform::GameFolder& folder, std::string_view gamePath);
    void close();
    bool isOpen() const { return opened; }

    bool atEnd() const { return !opened || position >= bytes.size(); }
    // The next line without its terminator. Reading at the end of the file is an error
    // (EndOfFileError), as is reading a closed file.
    std::string readLine();

    void rewind() { position = 0; }
    std::size_t tell() const { return position; }
    void seekToEnd() { position = bytes.size(); }
    // Moves to a byte offset, which must begin a line (false, the file unmoved, otherwise).
    bool seek(std::size_t offset);
    // The line that begins at a byte offset, without its terminator (empty past the end).
    std::string_view lineAt(std::size_t offset) const;
    // Where the line after the one at a byte offset begins (the end of the file at most).
    std::size_t nextLineAt(std::size_t offset) const;
    // Where seekAfterCommand would move, without moving; the end of the file when there is
    // no such command line.
    std::size_t offsetAfterCommand(std::string_view commandText) const;
    std::size_t size() const { return bytes.size(); }

    // Moves to the line after the first command line from the top whose command text (the
    // line without its leading full stop) equals `commandText` byte for byte. Returns false,
    // leaving the file at its end, when there is none: the same outcome as reading the whole
    // file from the top.
    bool seekAfterCommand(std::string_view commandText);

    // Moves to the line after the first line from the top whose text from its second
    // character on is "p " and `number`: a save point. Returns false, leaving the file at
    // its end, when there is none.
    bool seekAfterSavePoint(std::string_view number);

    const std::string& name() const { return gamePath; }

private:
    // The end of the line that starts at `from`, and where the next line starts.
    std::pair<std::size_t, std::size_t> lineBounds(std::size_t from) const;
    void indexLines();

    std::string bytes;
    std::size_t position = 0;
    bool opened = false;
    std::string gamePath;
    // The file the bytes were read from, and its size and change time then.
    std::filesystem::path keptPath;
    std::uintmax_t keptSize = 0;
    std::filesystem::file_time_type keptChanged{};
    // Command text of each command line -> the offset of the line after its first occurrence.
    std::unordered_map<std::string_view, std::size_t> commandIndex;
    // The number text of each save-point line -> the offset of the line after its first
    // occurrence.
    std::unordered_map<std::string_view, std::size_t> savePointIndex;
};
