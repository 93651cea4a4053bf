/*
 * Answers the game's MCI command strings with reply text, keeping each open piece as an MciDevice
 * under its alias folded to lower case. send tokenizes, answer runs the request and logs command
 * and reply in a bounded list, and run dispatches on the verb to open, play, stop, close or
 * status, turning a thrown std::exception into an "error: " reply. open picks a device type by an
 * explicit type word or by the file's extension and builds the device through that type's factory;
 * the sequencer type makes its engine on first need and opens every MIDI piece through that one
 * engine.
 */
#include "platform/mci/mci_service.h"

#include "platform/errors.h"
#include "platform/files/cp932.h"
#include "platform/mci/sequencer.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <system_error>

namespace platform {

namespace {

// Words that may follow the file name of an open command; an unquoted name runs up to
// the first of them, so a game folder with blanks in its name still opens.
bool isOpenKeyword(std::string_view word)
{
    // Matching ignores case, so ALIAS ends a name as alias does; an unquoted name holding one of
    // these as a separate word is cut short there.
    for (std::string_view keyword : {"alias", "type", "shareable", "wait", "notify"}) {
        if (sameWord(word, keyword))
            return true;
    }
    return false;
}

// Flags every command accepts. There is no window to notify and no call blocks, so they
// change nothing.
bool isIgnoredFlag(std::string_view word)
{
    return sameWord(word, "notify") || sameWord(word, "wait");
}

struct OpenOptions {
    std::string alias; // empty: the file name is the alias
    std::string type;  // empty: the extension tells
};

// The words after the file name of an open command: "alias <name>", "type <name>" and
// flags that change nothing here ("shareable", "wait", "notify").
OpenOptions readOpenOptions(const std::vector<MciToken>& words, std::size_t next)
{
    OpenOptions options;
    for (; next < words.size(); ++next) {
        const std::string& word = words[next].text;
        const bool alias = sameWord(word, "alias");
        // A keyword in the last place has no value and throws; with words open, x.mid, alias, bgm
        // the alias becomes bgm and next skips past it.
        if ((alias || sameWord(word, "type")) && next + 1 < words.size())
            (alias ? options.alias : options.type) = words[++next].text;
        else if (alias || sameWord(word, "type"))
            throw GameError("\"" + word + "\" needs a value");
        else if (!sameWord(word, "shareable") && !isIgnoredFlag(word))
            throw GameError("unknown word \"" + word + "\" in open");
    }
    return options;
}

std::int64_t parseMilliseconds(const MciToken& word)
{
    std::int64_t value = 0;
    const char* end = word.text.data() + word.text.size();
    // The whole word must be digits: 1500 gives 1500, 15s throws, and -1 parses but is refused as
    // negative.
    const auto [stop, error] = std::from_chars(word.text.data(), end, value);
    if (error != std::errc() || stop != end || value < 0)
        throw GameError("\"" + word.text + "\" is not a position in milliseconds");
    return value;
}

const char* modeText(MciMode mode)
{
    switch (mode) {
    case MciMode::Playing: return "playing";
    case MciMode::Stopped: return "stopped";
    case MciMode::Paused: return "paused";
    case MciMode::NotReady: break;
    }
    return "not ready";
}

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool isUtf8(std::string_view bytes)
{
    // Only the decoder's error flag is used, to tell valid UTF-8 from other bytes; the decoded
    // text is dropped.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return !decoder.hasError();
}

bool isCp932LeadByte(unsigned char c)
{
    // Lead bytes of a two-byte code page 932 character; the byte after one is skipped, so a trail
    // byte 0x5C is not taken for a separator.
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// A Windows-style path as a real one: every "\" becomes "/". In code page 932 text a
// trail byte may be 0x5C, so such names are walked character by character.
std::string withForwardSlashes(std::string_view path)
{
    std::string result(path);
    // Valid UTF-8 never holds 0x5C inside a multibyte character, so the walk is needed only for
    // names that fail to decode.
    const bool cp932 = !isUtf8(path);
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (cp932 && isCp932LeadByte(static_cast<unsigned char>(result[i])))
            ++i;
        else if (result[i] == '\\')
            result[i] = '/';
    }
    return result;
}

std::string extensionOf(std::string_view path)
{
    // The last dot counts, and a dot that lies in a folder name gives no extension: dir.x/file
    // gives none, a.MID gives .mid.
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    const std::string_view extension = path.substr(dot);
    if (std::any_of(extension.begin(), extension.end(), isSeparator))
        return {};
    return asciiLower(extension);
}

} // namespace

MciService::MciService(const GameFolder& folder, Mixer& mixer, SequencerSettings settings)
    : folder(folder), mixer(mixer), sequencerSettings(std::move(settings))
{
    // Registered first, so a later registerDeviceType naming .mid moves that extension to the
    // newer type.
    registerDeviceType("sequencer", {".mid", ".midi", ".rmi"},
                       [this](const std::filesystem::path& file) {
                           return sequencerEngine().open(file);
                       });
    // Started now, its soundfont loading while the window comes up.
    if (sequencerSettings.loadInBackground)
        sequencerEngine();
}

MciService::~MciService()
{
    closeAll();
}

std::string MciService::send(std::string_view command)
{
    return answer(command, tokenizeMciCommand(command), "a quoted name is not closed");
}

std::string MciService::send(std::string_view command, std::string_view file)
{
    // The quoted file name is matched by exact bytes, so a name holding quotes or blanks still
    // tokenizes.
    return answer(command, tokenizeMciCommand(command, file),
                  "the command does not name its file in quotes after its verb");
}

std::string MciService::answer(std::string_view command,
                               std::optional<std::vector<MciToken>> words, const char* unreadable)
{
    std::string reply;
    if (words)
        reply = run(Request{std::move(*words), command});
    else
        reply = std::string("error: ") + unreadable;
    // When the log is full its older half goes at once, so erasing is not done on every call: with
    // a capacity of 100, the 101st command leaves 51 entries.
    if (entries.size() >= logCapacity)
        entries.erase(entries.begin(), entries.begin() + logCapacity / 2);
    entries.push_back({std::string(command), reply});
    return reply;
}

std::string MciService::run(const Request& request)
{
    using Handler = std::string (MciService::*)(const Request&);
    static constexpr struct {
        std::string_view verb;
        Handler handler;
    } handlers[] = {
        {"open", &MciService::open},   {"play", &MciService::play},
        {"stop", &MciService::stop},   {"close", &MciService::close},
        {"status", &MciService::status},
    };
    if (request.words.empty())
        return "error: empty command";
    const std::string& verb = request.words[0].text;
    // GameErrors from handlers and devices, like any other std::exception, become error replies.
    try {
        for (const auto& entry : handlers) {
            if (sameWord(verb, entry.verb))
                return (this->*entry.handler)(request);
        }
        return "error: unknown command \"" + verb + "\"";
    } catch (const std::exception& error) {
        return std::string("error: ") + error.what();
    }
}

std::string MciService::open(const Request& request)
{
    const std::vector<MciToken>& words = request.words;
    if (words.size() < 2)
        throw GameError("open needs a file name");
    std::string path = words[1].text;
    std::size_t next = 2;
    // An unquoted name may hold blanks: it runs from the second word to the word before the first
    // open keyword, copied from the command text so its blanks stay. Open C:\My Game\a.mid alias
    // bgm gives the path C:\My Game\a.mid.
    if (!words[1].quoted) {
        while (next < words.size() && !isOpenKeyword(words[next].text))
            ++next;
        path = request.text.substr(words[1].begin, words[next - 1].end - words[1].begin);
    }
    OpenOptions options = readOpenOptions(words, next);
    // Without an alias the path serves as one; aliases must differ other than by case.
    const std::string alias = options.alias.empty() ? path : options.alias;
    const std::string key = asciiLower(alias);
    if (devices.count(key))
        throw GameError(alias + " is already open");
    const DeviceType* type = typeFor(options.type, path);
    if (!type)
        throw GameError("no device plays \"" + displayGamePath(path) + "\"");
    // resolve may throw FileNotFoundError; the factory either throws or returns null for a file it
    // cannot open.
    std::unique_ptr<MciDevice> device = type->factory(resolve(path));
    if (!device)
        throw GameError("cannot open \"" + displayGamePath(path) + "\"");
    devices.emplace(key, OpenDevice{alias, std::move(device)});
    return "";
}

std::string MciService::play(const Request& request)
{
    const std::vector<MciToken>& words = request.words;
    if (words.size() < 2)
        throw GameError("play needs an alias");
    // find throws for an alias that is not open, before any later word is checked.
    MciDevice* device = find(words[1].text);
    std::optional<std::int64_t> from;
    for (std::size_t i = 2; i < words.size(); ++i) {
        // A trailing from with no value is reported as an unknown word.
        if (sameWord(words[i].text, "from") && i + 1 < words.size())
            from = parseMilliseconds(words[++i]);
        else if (!isIgnoredFlag(words[i].text))
            throw GameError("unknown word \"" + words[i].text + "\" in play");
    }
    device->play(from);
    return "";
}

std::string MciService::stop(const Request& request)
{
    const std::vector<MciToken>& words = request.words;
    if (words.size() < 2)
        throw GameError("stop needs an alias");
    MciDevice* device = find(words[1].text);
    for (std::size_t i = 2; i < words.size(); ++i) {
        if (!isIgnoredFlag(words[i].text))
            throw GameError("unknown word \"" + words[i].text + "\" in stop");
    }
    device->stop();
    return "";
}

std::string MciService::close(const Request& request)
{
    const std::vector<MciToken>& words = request.words;
    if (words.size() < 2)
        throw GameError("close needs an alias");
    for (std::size_t i = 2; i < words.size(); ++i) {
        if (!isIgnoredFlag(words[i].text))
            throw GameError("unknown word \"" + words[i].text + "\" in close");
    }
    if (sameWord(words[1].text, "all")) {
        closeAll();
        return "";
    }
    // The device is closed while the map still owns it, then erased; an alias that is not open
    // throws from find and nothing is erased.
    find(words[1].text)->close();
    devices.erase(asciiLower(words[1].text));
    return "";
}

std::string MciService::status(const Request& request)
{
    const std::vector<MciToken>& words = request.words;
    if (words.size() < 2)
        throw GameError("status needs an alias");
    MciDevice* device = find(words[1].text);
    std::string item;
    // Flags are skipped, so status bgm mode wait gives the mode; a second item throws.
    for (std::size_t i = 2; i < words.size(); ++i) {
        if (isIgnoredFlag(words[i].text))
            continue;
        if (!item.empty())
            throw GameError("status asks one thing at a time");
        item = words[i].text;
    }
    if (sameWord(item, "mode"))
        return modeText(device->mode());
    if (sameWord(item, "length"))
        return std::to_string(device->lengthMs());
    throw GameError(item.empty() ? "status needs an item (mode or length)"
                                 : "unknown status item \"" + item + "\"");
}

void MciService::registerDeviceType(std::string name, std::vector<std::string> extensions,
                                    MciDeviceFactory factory)
{
    // Extensions are lower-cased to match extensionOf; each is taken from any type that had it,
    // and a type of the same name is replaced, so the newest registration wins.
    for (std::string& extension : extensions)
        extension = asciiLower(extension);
    for (DeviceType& type : types) {
        std::erase_if(type.extensions, [&](const std::string& extension) {
            return std::find(extensions.begin(), extensions.end(), extension)
                != extensions.end();
        });
    }
    std::erase_if(types, [&](const DeviceType& type) { return sameWord(type.name, name); });
    types.push_back({std::move(name), std::move(extensions), std::move(factory)});
}

void MciService::setOnPieceEnded(std::function<void()> callback)
{
    onPieceEnded = std::move(callback);
    // An engine that exists gets the callback now; sequencerEngine hands it over to one made
    // later.
    if (midi)
        midi->setOnPieceEnded(onPieceEnded);
}

MciDevice* MciService::find(std::string_view alias)
{
    const auto found = devices.find(asciiLower(alias));
    if (found == devices.end())
        throw GameError(std::string(alias) + " is not open");
    return found->second.device.get();
}

const MciService::DeviceType* MciService::typeFor(std::string_view typeName,
                                                  std::string_view path) const
{
    const std::string extension = extensionOf(path);
    for (const DeviceType& type : types) {
        // A type name picks by name alone; without one, the extension must be listed. The first
        // match in registration order wins.
        const bool byName = !typeName.empty() && sameWord(type.name, typeName);
        const bool byExtension = typeName.empty() && !extension.empty()
            && std::find(type.extensions.begin(), type.extensions.end(), extension)
                != type.extensions.end();
        if (byName || byExtension)
            return &type;
    }
    return nullptr;
}

// The game builds its paths as its folder, "\" and a Windows-style name. A path under the
// game folder is looked up the way every game path is (without regard to case, code page
// 932 names); a relative one too; any other is taken as a real path.
std::filesystem::path MciService::resolve(std::string_view path) const
{
    // The folder's real path, where "\" is a character of a name like any other.
    std::string_view root = folder.root().native();
    // Trailing slashes are trimmed so the root matches a path built as folder plus "\"; the root /
    // becomes empty so every absolute path falls under it.
    while (root.size() > 1 && root.back() == '/')
        root.remove_suffix(1);
    if (root == "/")
        root = "";
    // The byte after the root must be a separator, so /games/x does not claim /games/xy; root
    // /games/x and path /games/x\A.MID pass \A.MID to folder.resolve.
    const bool underRoot = path.starts_with(root)
        && (path.size() == root.size() || isSeparator(path[root.size()]));
    if (underRoot || path.empty() || !isSeparator(path[0]))
        return folder.resolve(underRoot ? path.substr(root.size()) : path);
    std::filesystem::path real = withForwardSlashes(path);
    std::error_code error;
    // With an error_code, a path that cannot be checked counts as missing instead of throwing
    // filesystem_error.
    if (!std::filesystem::exists(real, error))
        throw FileNotFoundError("File not found: \"" + displayGamePath(path) + "\"");
    return real;
}

Sequencer& MciService::sequencerEngine()
{
    if (!midi) {
        midi = std::make_unique<Sequencer>(mixer, sequencerSettings);
        midi->setOnPieceEnded(onPieceEnded);
    }
    return *midi;
}

void MciService::stopAll()
{
    for (auto& [key, open] : devices)
        open.device->stop();
}

void MciService::closeAll()
{
    for (auto& [key, open] : devices)
        open.device->close();
    devices.clear();
}

} // namespace platform
