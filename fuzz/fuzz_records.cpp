// The record-file reader on every record file the game reads, each read the way the game
// reads it. The first byte of the input picks the file; the rest is its content. A
// GameError is an expected outcome. What was read is then written back the way the game
// writes it and read again, which must give the same values.

#include "extras/title_list.h"
#include "fuzz_support.h"
#include "platform/errors.h"
#include "platform/files/game_folder.h"
#include "platform/files/record_file.h"

#include <functional>

namespace {

// How the game writes a value back: PRINT # numbers, WRITE # numbers, flags and texts.
enum class Form { Printed, Written, Flag, Text };

struct Value {
    Form form;
    std::int64_t number = 0;
    std::int64_t min = 0;
    std::int64_t max = 0;
    std::string text;
};

// Reads values off a RecordReader and keeps each one with the form it is written in.
class Fields {
public:
    explicit Fields(platform::RecordReader& reader) : reader(reader) {}

    std::int64_t number(std::int64_t min, std::int64_t max, Form form)
    {
        const std::int64_t value = reader.readNumber(min, max);
        fuzz::require(value >= min && value <= max, "readNumber stays inside its range");
        values.push_back({form, value, min, max, {}});
        return value;
    }
    bool flag()
    {
        const bool value = reader.readBool();
        values.push_back({Form::Flag, value, 0, 1, {}});
        return value;
    }
    std::string text()
    {
        std::string value = reader.readText();
        values.push_back({Form::Text, 0, 0, 0, value});
        return value;
    }
    bool atEnd() const { return reader.atEnd(); }

    std::vector<Value> values;

private:
    platform::RecordReader& reader;
};

struct RecordKind {
    const char* gamePath;
    std::function<void(Fields&)> read;
};

void readTexts(Fields& f, std::int64_t count)
{
    for (std::int64_t i = 0; i < count; ++i)
        f.text();
}

const RecordKind kinds[] = {
    {"\\state.dat",
     [](Fields& f) {
         for (int i = 0; i < 3; ++i)
             f.number(0, 255, Form::Printed);
     }},
    {"\\save3.dat", [](Fields& f) { f.number(INT16_MIN, INT16_MAX, Form::Printed); }},
    {"\\cgmode.dat",
     [](Fields& f) {
         const std::int64_t count = f.number(INT16_MIN, 999, Form::Written);
         for (std::int64_t i = 1; i <= count; ++i)
             f.flag();
     }},
    {"\\endlist.dat",
     [](Fields& f) {
         const std::int64_t count = f.number(0, 4, Form::Written);
         for (std::int64_t i = 1; i <= count; ++i)
             f.number(0, 255, Form::Written);
     }},
    {"\\Scenelist.dat",
     [](Fields& f) {
         const std::int64_t count = f.number(INT16_MIN, INT16_MAX, Form::Written);
         if (count <= 100)
             readTexts(f, count);
     }},
    {"\\list.dat", [](Fields& f) { readTexts(f, f.number(0, 10, Form::Written)); }},
    {"\\animelist.dat", [](Fields& f) { readTexts(f, f.number(0, 100, Form::Written)); }},
};

// The values as the game's writer puts them down.
std::string writtenBack(platform::GameFolder& folder, const std::vector<Value>& values)
{
    platform::RecordWriter writer(folder, "\\copy.dat");
    for (const Value& v : values) {
        switch (v.form) {
        case Form::Printed: writer.printNumber(v.number); break;
        case Form::Written: writer.writeNumber(v.number); break;
        case Form::Flag: writer.writeBool(v.number != 0); break;
        case Form::Text: writer.writeText(v.text); break;
        }
    }
    return writer.bytes();
}

bool quotable(const std::vector<Value>& values)
{
    for (const Value& v : values) {
        if (v.text.find('"') != std::string::npos)
            return false;
    }
    return true;
}

// Writes the values back, reads them again in the same order and compares.
void checkRoundTrip(platform::GameFolder& folder, const std::vector<Value>& values)
{
    if (!quotable(values))
        return; // a quote inside a text has no written form
    fuzz::writeFile(folder.root() / "copy.dat", writtenBack(folder, values));
    platform::RecordReader again(folder, "\\copy.dat");
    for (const Value& v : values) {
        switch (v.form) {
        case Form::Printed:
        case Form::Written:
            fuzz::require(again.readNumber(v.min, v.max) == v.number, "a number reads back");
            break;
        case Form::Flag:
            fuzz::require(again.readBool() == (v.number != 0), "a flag reads back");
            break;
        case Form::Text: fuzz::require(again.readText() == v.text, "a text reads back"); break;
        }
    }
    fuzz::require(again.atEnd(), "nothing is left after the values written");
}

// The extras lists are also read by the game's own list reader, which must agree.
template <long Last>
void checkTitleList(const platform::GameFolder& folder, const char* gamePath,
                    const std::vector<Value>& values, bool readWhole)
{
    BoundedArray<std::string, 1, Last> titles;
    titles.fill("untouched");
    try {
        const std::int16_t count = readTitleList(folder, gamePath, titles);
        fuzz::require(readWhole, "the list reader reads no more than the fields allow");
        fuzz::require(values.size() == std::size_t(count) + 1, "the list count agrees");
        for (long i = 1; i <= count; ++i)
            fuzz::require(titles[i] == values[std::size_t(i)].text, "the list titles agree");
    } catch (const platform::GameError&) {
        fuzz::require(!readWhole, "the list reader fails only where the fields fail");
        for (long i = 1; i <= Last; ++i)
            fuzz::require(titles[i] == "untouched", "a failed list read changes nothing");
    }
}

fuzz::ScratchFolder& scratch()
{
    static fuzz::ScratchFolder folder("fuzz_records");
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InputReader input(data, size);
    const RecordKind& kind = kinds[input.byte() % std::size(kinds)];
    scratch().clear();
    fuzz::writeFile(scratch().path() / (kind.gamePath + 1), input.remaining());

    platform::GameFolder folder(scratch().path());
    platform::RecordReader reader(folder, kind.gamePath);
    Fields fields(reader);
    bool readWhole = true;
    try {
        kind.read(fields);
    } catch (const platform::GameError&) {
        readWhole = false;
    }
    if (kind.gamePath == std::string_view("\\list.dat"))
        checkTitleList<10>(folder, kind.gamePath, fields.values, readWhole);
    if (kind.gamePath == std::string_view("\\animelist.dat"))
        checkTitleList<100>(folder, kind.gamePath, fields.values, readWhole);

    // Whatever follows is read as texts, to take the reader through any bytes.
    try {
        for (int i = 0; i < 64 && !fields.atEnd(); ++i)
            fields.text();
    } catch (const platform::GameError&) {
        fuzz::broken("a text read fails although values are left");
    }
    checkRoundTrip(folder, fields.values);
    return 0;
}
