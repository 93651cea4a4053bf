#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class GameFolder;

// Reads a record file the way the old BASIC sequential INPUT # does. Values are separated
// by commas or line ends (CR LF, a lone CR or a lone LF). Every read first skips blanks
// (spaces and tabs) and empty lines; when nothing else is left, the read throws
// EndOfFileError. Messages name the file and the value's position, counted from 1.
class RecordReader {
public:
    // Reads the whole file: FileNotFoundError if it does not exist, FileAccessError if it
    // cannot be read.
    RecordReader(const GameFolder& folder, std::string_view gamePath);

    // A number field ends at a comma, a blank or a line end; blanks after it and one comma
    // are then passed over. The field is converted by parseInteger, so text that is not a
    // number, or a number outside [min, max], throws ValueError.
    std::int64_t readNumber(std::int64_t min, std::int64_t max);

    // Raw code page 932 bytes. A text that starts with '"' runs to the next '"' (commas,
    // blanks and line ends inside are kept, and with no closing quote it runs to the end
    // of the data); anything after the closing quote up to the next comma or line end is
    // dropped. Otherwise the text runs to the next comma or line end, without the blanks
    // around it.
    std::string readText();

    // The fields RecordWriter::writeBool writes: "#TRUE#" or "#FALSE#", nothing else (ValueError).
    bool readBool();

    // True when only blanks and line ends remain.
    bool atEnd() const;

private:
    void startValue();
    std::string_view textField();
    void passSeparator();
    std::string context() const;

    std::string gamePath;
    std::string data;
    std::size_t position = 0;
    std::size_t valuesStarted = 0;
};

// The bytes of a record file as a reader sees them now: the content still waiting to be
// written, if any, else the file's. Throws FileNotFoundError or FileAccessError naming it.
std::string readRecord(const GameFolder& folder, std::string_view gamePath);

// Builds a record file in memory, then replaces the file on disk in one step at commit().
class RecordWriter {
public:
    RecordWriter(GameFolder& folder, std::string_view gamePath);

    // As PRINT # writes a number: " 1 \r\n", "-5 \r\n".
    void printNumber(std::int64_t value);
    // As WRITE # writes a number: "4\r\n", "-3\r\n".
    void writeNumber(std::int64_t value);
    // "#TRUE#\r\n" or "#FALSE#\r\n".
    void writeBool(bool value);
    // The text in quotes: "\"text\"\r\n".
    void writeText(std::string_view text);

    // Writes the file atomically at the real path GameFolder::resolveForWrite gives, through
    // the folder's WriteBehind when it has one. A record the system refuses to write in a
    // read-only game folder is written where the folder moves its records to, if it does.
    void commit();

    const std::string& bytes() const { return data; }

private:
    void put();

    GameFolder& gameFolder;
    std::string gamePath;
    std::string data;
};

} // namespace platform
