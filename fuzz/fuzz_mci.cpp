// The MCI command service on command lines from the input, one command a line, against a
// game folder holding one small MIDI piece (midi\01.MID) and one file of garbage under a
// MIDI name (midi\bad.mid). An empty line plays a quarter of a second of sound instead, so
// that pieces move on and end. "%GAME%" in a line stands for the game folder's real path,
// which the game puts in front of its own paths. The service must answer every command and
// never throw; the tokenizer is checked on its own as well.

#include "fuzz_support.h"
#include "platform/files/game_folder.h"
#include "platform/mci/mci_command.h"
#include "platform/mci/mci_service.h"
#include "platform/mci/midi_bytes.h"
#include "platform/sound/mixer.h"

#include <array>

namespace {

constexpr std::size_t maxLines = 64;
constexpr int framesPerPause = platform::Mixer::sampleRate / 4;
// A MIDI header that promises six bytes and holds no tracks, then noise.
constexpr std::string_view garbage("MThd\0\0\0\x06\xff\xfe\x00garbage", 18);

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool allBlank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), isBlank);
}

void checkToken(std::string_view command, const platform::MciToken& token)
{
    fuzz::require(token.begin < token.end && token.end <= command.size(),
                  "a token lies inside its command");
    const std::string_view span = command.substr(token.begin, token.end - token.begin);
    if (token.quoted) {
        fuzz::require(span.size() >= 2 && span.front() == '"' && span.back() == '"',
                      "a quoted token spans its quotes");
        fuzz::require(token.text == span.substr(1, span.size() - 2),
                      "a quoted token's text is what lies between its quotes");
    } else {
        fuzz::require(token.text == span, "a plain token's text is its span");
        fuzz::require(std::none_of(span.begin(), span.end(), isBlank),
                      "a plain token holds no blank");
    }
}

void checkTokens(std::string_view command)
{
    const auto tokens = platform::tokenizeMciCommand(command);
    if (!tokens) {
        fuzz::require(command.find('"') != std::string_view::npos,
                      "only an open quote makes a command unreadable");
        return;
    }
    std::size_t last = 0;
    for (const platform::MciToken& token : *tokens) {
        checkToken(command, token);
        fuzz::require(token.begin >= last, "tokens come in order");
        fuzz::require(allBlank(command.substr(last, token.begin - last)),
                      "only blanks lie between tokens");
        last = token.end;
    }
    fuzz::require(allBlank(command.substr(last)), "only blanks follow the last token");
}

bool isModeWord(std::string_view reply)
{
    return reply == "playing" || reply == "stopped" || reply == "paused" || reply == "not ready";
}

bool isNumber(std::string_view reply)
{
    return !reply.empty() && std::all_of(reply.begin(), reply.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
}

void checkReply(std::string_view command, std::string_view reply)
{
    if (reply.empty() || reply.starts_with("error: "))
        return;
    const auto tokens = platform::tokenizeMciCommand(command);
    fuzz::require(tokens && !tokens->empty() && platform::sameWord((*tokens)[0].text, "status"),
                  "only a status command answers with something other than an error");
    fuzz::require(isModeWord(reply) || isNumber(reply), "a status answer is a mode or a length");
}

std::string withGameFolder(std::string_view line, const std::string& root)
{
    std::string command(line);
    constexpr std::string_view placeholder = "%GAME%";
    for (std::size_t at = command.find(placeholder); at != std::string::npos;
         at = command.find(placeholder, at + root.size()))
        command.replace(at, placeholder.size(), root);
    return command;
}

const fuzz::ScratchFolder& gameFolder()
{
    static const fuzz::ScratchFolder folder("fuzz_mci");
    static const bool filled = [] {
        fuzz::writeFile(folder.path() / "midi" / "01.MID", miditest::pianoPiece(2));
        fuzz::writeFile(folder.path() / "midi" / "bad.mid", garbage);
        return true;
    }();
    (void)filled;
    return folder;
}

void playPause(platform::Mixer& mixer)
{
    static std::array<float, 2 * 4096> out;
    for (int done = 0; done < framesPerPause; done += 4096)
        mixer.render(out.data(), std::min(4096, framesPerPause - done));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string root = gameFolder().path().native();
    const platform::GameFolder folder(gameFolder().path());
    platform::Mixer mixer;
    // No soundfont: the players run exactly as with one, without the cost of loading it.
    platform::MciService service(folder, mixer, platform::SequencerSettings{{}, 0.6});
    // The end of a piece is reported from inside render(); it only has to return.
    service.setOnPieceEnded([] {});

    std::size_t lines = 0;
    for (std::string_view line : fuzz::split(input, '\n')) {
        if (++lines > maxLines)
            break;
        if (line.empty()) {
            playPause(mixer);
            continue;
        }
        const std::string command = withGameFolder(line, root);
        checkTokens(command);
        const std::size_t logged = service.log().size();
        const std::string reply = service.send(command);
        checkReply(command, reply);
        fuzz::require(service.log().size() == logged + 1 && service.log().back().reply == reply &&
                          service.log().back().command == command,
                      "every command is logged with its reply");
    }
    service.send("close all");
    return 0;
}
