/*
 * Reads and writes the game's record files as a sequence of values separated by commas or line
 * ends. RecordReader loads the whole file once at construction through readRecord, which first
 * asks the folder's WriteBehind for content still waiting to be written. Each read call begins
 * with startValue, which skips separators and counts values so that errors can name the value.
 * RecordWriter builds the whole file in memory and writes it in one step at commit, either through
 * WriteBehind or atomically.
 */
#include "platform/files/record_file.h"

#include "platform/errors.h"
#include "platform/files/atomic_file.h"
#include "platform/files/cp932.h"
#include "platform/files/game_folder.h"
#include "platform/files/number_text.h"
#include "platform/files/write_behind.h"
#include "platform/text.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr std::string_view lineEnd = "\r\n";
constexpr std::string_view trueField = "#TRUE#";
constexpr std::string_view falseField = "#FALSE#";

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

[[noreturn]] void throwReadError(const fs::path& path, std::string_view gamePath,
                                 int errorNumber)
{
    const std::string message =
        text(QT_TRANSLATE_NOOP("vnplayer", "Cannot read \"%1\" (%2): %3"),
             {displayGamePath(gamePath), displayPath(path), std::generic_category().message(errorNumber)});
    if (errorNumber == ENOENT)
        throw FileNotFoundError(message);
    throw FileAccessError(message);
}

// Appends the rest of the open file to `data`. Returns 0 or errno.
int readAll(int fd, std::string& data)
{
    char buffer[65536];
    for (;;) {
        // A count of 0 is end of file, and a read interrupted by a signal is simply tried again.
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0)
            return 0;
        if (count < 0 && errno != EINTR)
            return errno;
        if (count > 0)
            data.append(buffer, static_cast<std::size_t>(count));
    }
}

std::string readWholeFile(const fs::path& path, std::string_view gamePath)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throwReadError(path, gamePath, errno);
    std::string data;
    const int error = readAll(fd, data);
    ::close(fd);
    if (error != 0)
        throwReadError(path, gamePath, error);
    return data;
}

} // namespace

std::string readRecord(const GameFolder& folder, std::string_view gamePath)
{
    // The pending content is looked up under the same path that put writes to. A record just
    // committed but not yet on disk therefore reads back as written.
    if (const WriteBehind* writes = folder.writeBehind()) {
        if (std::optional<std::string> waiting =
                writes->pendingContent(folder.resolveForWrite(gamePath)))
            return std::move(*waiting);
    }
    return readWholeFile(folder.resolve(gamePath), gamePath);
}

RecordReader::RecordReader(const GameFolder& folder, std::string_view gamePath)
    : gamePath(gamePath)
    , data(readRecord(folder, gamePath))
{
}

bool RecordReader::atEnd() const
{
    for (std::size_t i = position; i < data.size(); ++i) {
        if (!isBlank(data[i]) && !isLineEnd(data[i]))
            return false;
    }
    return true;
}

// Moves to the first character of the next value, or throws if there is none.
void RecordReader::startValue()
{
    if (atEnd()) {
        const std::string file = displayGamePath(gamePath);
        const std::string wanted = std::to_string(valuesStarted + 1);
        throw EndOfFileError(
            valuesStarted == 0
                ? text(QT_TRANSLATE_NOOP("vnplayer", "Input past end of file \"%1\": value %2 was "
                                                     "asked for, but the file holds no values"),
                       {file, wanted})
                : text(QT_TRANSLATE_NOOP("vnplayer", "Input past end of file \"%1\": value %2 was "
                                                     "asked for, but the file ends after value %3"),
                       {file, wanted, std::to_string(valuesStarted)}));
    }
    // atEnd returned false, so a character other than a blank or line end exists at or after
    // position, and this loop stops inside data without a bounds check.
    while (isBlank(data[position]) || isLineEnd(data[position]))
        ++position;
    // The count includes a value that then fails to parse, so context names the value that failed.
    ++valuesStarted;
}

std::string RecordReader::context() const
{
    return text(QT_TRANSLATE_NOOP("vnplayer", "\"%1\", value %2"),
                {displayGamePath(gamePath), std::to_string(valuesStarted)});
}

// Passes the comma or the line end that ends a text field.
void RecordReader::passSeparator()
{
    if (position >= data.size())
        return;
    if (data[position] == ',') {
        ++position;
        return;
    }
    if (data[position] == '\r')
        ++position;
    if (position < data.size() && data[position] == '\n')
        ++position;
}

std::int64_t RecordReader::readNumber(std::int64_t min, std::int64_t max)
{
    startValue();
    const std::size_t start = position;
    // A number ends at a comma, blank or line end. Trailing blanks and one comma are then passed,
    // and a line end is left for the next startValue to skip. For example, " 12 \r\n" from
    // printNumber reads as "12".
    while (position < data.size() && data[position] != ',' && !isBlank(data[position])
           && !isLineEnd(data[position]))
        ++position;
    const std::string_view field(data.data() + start, position - start);
    while (position < data.size() && isBlank(data[position]))
        ++position;
    if (position < data.size() && data[position] == ',')
        ++position;
    return parseInteger(field, min, max, context());
}

// The next text field as readText describes it; the view points into `data`.
std::string_view RecordReader::textField()
{
    startValue();
    const bool quoted = data[position] == '"';
    std::size_t start = position;
    std::size_t end = 0;
    // A quoted field runs to the next quote, or to the end of the file if there is none. Anything
    // after the closing quote up to the separator is skipped. For example, "a b" x, gives a b with
    // its blanks kept, while an unquoted field is trimmed.
    if (quoted) {
        start = position + 1;
        end = std::min(data.find('"', start), data.size());
        position = std::min(end + 1, data.size());
    }
    while (position < data.size() && data[position] != ',' && !isLineEnd(data[position]))
        ++position;
    if (!quoted)
        end = position;
    const std::string_view field(data.data() + start, end - start);
    passSeparator();
    return quoted ? field : trimBlanks(field);
}

std::string RecordReader::readText()
{
    return std::string(textField());
}

bool RecordReader::readBool()
{
    const std::string_view field = textField();
    if (field == trueField)
        return true;
    if (field == falseField)
        return false;
    throw ValueError(text(QT_TRANSLATE_NOOP("vnplayer", "%1: expected #TRUE# or #FALSE#, found %2"),
                          {context(), displayQuoted(field)}));
}

RecordWriter::RecordWriter(GameFolder& folder, std::string_view gamePath)
    : gameFolder(folder)
    , gamePath(gamePath)
{
}

void RecordWriter::printNumber(std::int64_t value)
{
    data += printedNumber(value);
}

// Unlike printNumber, this writes no blanks around the digits. Both forms read back through
// readNumber.
void RecordWriter::writeNumber(std::int64_t value)
{
    data += std::to_string(value);
    data += lineEnd;
}

void RecordWriter::writeBool(bool value)
{
    data += value ? trueField : falseField;
    data += lineEnd;
}

void RecordWriter::writeText(std::string_view text)
{
    // The quotes are stripped again by textField.
    data += '"';
    data += text;
    data += '"';
    data += lineEnd;
}

void RecordWriter::commit()
{
    try {
        put();
    } catch (const FileAccessError& error) {
        // The write is tried a second time only if the refusal was a permission or read-only
        // error, the path names a record, and the folder allows the records to move. Any other
        // failure, or a failure of the second put, is passed on to the caller.
        const int refused = error.errorNumber();
        const bool readOnly = refused == EACCES || refused == EPERM || refused == EROFS;
        if (!readOnly || !GameFolder::isRecord(gamePath) || !gameFolder.recordsCanMove())
            throw;
        gameFolder.moveRecordsOut();
        put();
    }
    // This is reached only after a put has succeeded. Once settled, the records stay in the folder
    // where this write went.
    if (GameFolder::isRecord(gamePath))
        gameFolder.recordWritten();
}

void RecordWriter::put()
{
    // The target is resolved at each put, so after moveRecordsOut the second put resolves the path
    // afresh.
    const fs::path target = gameFolder.resolveForWrite(gamePath);
    if (WriteBehind* writes = gameFolder.writeBehind())
        writes->replace(target, data, gamePath);
    else
        writeFileAtomically(target, data, gamePath);
}

} // namespace platform
