// The real player ended by a signal. It is started on a copy of the demo game with Qt's VNC
// platform, which needs no display and takes keys from a VNC client: the keys begin a new
// game and read on, which writes cgmode.dat and the pages read; SIGTERM, sent the moment
// cgmode.dat has changed, must end the player as its close box does: exit status 0, every
// record whole and holding what was written (the page read just before included), and no
// temporary file left behind.

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "reading/read_pages.h"
#include "support/game_files.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint32_t keyDown = 0xff54;
constexpr std::uint32_t keyReturn = 0xff0d;

std::string fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A TCP port nobody listens on at the moment.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// The player in a process of its own, its standard error going to a file.
class Player {
  public:
    Player(const std::vector<std::string>& arguments, const std::vector<std::string>& settings,
           const fs::path& errors)
    {
        std::vector<std::string> environment = settings;
        for (char** entry = environ; *entry; ++entry)
            environment.emplace_back(*entry); // the settings first: they win
        std::vector<char*> argv;
        std::vector<char*> envp;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        for (const std::string& entry : environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        const int errorFile =
            ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        pid = ::fork();
        if (pid == 0) {
            ::dup2(errorFile, STDERR_FILENO);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(errorFile);
    }
    ~Player()
    {
        if (pid > 0 && !status) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    void signal(int number) const { ::kill(pid, number); }

    // The wait status once it has ended, or nothing if it is still running at the limit.
    std::optional<int> waitForEnd(Clock::duration limit)
    {
        const Clock::time_point until = Clock::now() + limit;
        while (!status && Clock::now() < until) {
            int got = 0;
            if (::waitpid(pid, &got, WNOHANG) == pid)
                status = got;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return status;
    }

  private:
    pid_t pid = -1;
    std::optional<int> status;
};

// A VNC client that presses keys: version 3.3 of the protocol, no authentication, which is
// what Qt's VNC server speaks.
class VncKeys {
  public:
    ~VncKeys()
    {
        if (fd >= 0)
            ::close(fd);
    }

    // Connects as soon as the server listens, and goes through the greeting.
    bool connect(int port, Clock::duration limit)
    {
        const Clock::time_point until = Clock::now() + limit;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(std::uint16_t(port));
        while (Clock::now() < until) {
            fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                return greet();
            ::close(fd);
            fd = -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    void press(std::uint32_t keysym) const
    {
        for (std::uint8_t down : {1, 0}) {
            const std::uint8_t event[8] = {4,
                                           down,
                                           0,
                                           0,
                                           std::uint8_t(keysym >> 24),
                                           std::uint8_t(keysym >> 16),
                                           std::uint8_t(keysym >> 8),
                                           std::uint8_t(keysym)};
            static_cast<void>(::send(fd, event, sizeof event, MSG_NOSIGNAL));
        }
    }

  private:
    bool receive(void* buffer, std::size_t size) const
    {
        auto* at = static_cast<char*>(buffer);
        while (size > 0) {
            const ssize_t got = ::recv(fd, at, size, 0);
            if (got <= 0)
                return false;
            at += got;
            size -= std::size_t(got);
        }
        return true;
    }

    // The versions, the security type (1: none), the client's and the server's init.
    bool greet() const
    {
        char version[12];
        std::uint8_t security[4];
        std::uint8_t init[24];
        if (!receive(version, sizeof version) || std::memcmp(version, "RFB 003.", 8) != 0)
            return false;
        if (::send(fd, "RFB 003.003\n", 12, MSG_NOSIGNAL) != 12 || !receive(security, 4) ||
            security[3] != 1)
            return false;
        const std::uint8_t shared = 1;
        if (::send(fd, &shared, 1, MSG_NOSIGNAL) != 1 || !receive(init, sizeof init))
            return false;
        std::string name(std::size_t(init[20]) << 24 | init[21] << 16 | init[22] << 8 | init[23],
                         '\0');
        return receive(name.data(), name.size());
    }

    int fd = -1;
};

// A sanitizer build checks for leaks at the end; Qt's VNC platform leaves its screen behind,
// which is none of the player's doing.
std::string withoutLeakCheck()
{
    const char* options = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (options ? std::string(options) + ":" : "") +
           "detect_leaks=0";
}

// Whether cgmode.dat is whole: its count, then as many flags, each on a line of its own,
// and the first picture seen.
bool wholeCgRecord(const std::string& bytes)
{
    const std::size_t end = bytes.find("\r\n");
    if (end == std::string::npos || end == 0)
        return false;
    const int count = std::stoi(bytes.substr(0, end));
    std::size_t at = end + 2;
    for (int i = 0; i < count; ++i) {
        const std::size_t next = bytes.find("\r\n", at);
        const std::string flag = bytes.substr(at, next - at);
        if (next == std::string::npos || (flag != "#TRUE#" && flag != "#FALSE#") ||
            (i == 0 && flag != "#TRUE#"))
            return false;
        at = next + 2;
    }
    return at == bytes.size();
}

// The names of hidden files (the temporaries of replacements) under a folder.
std::vector<std::string> hiddenFiles(const fs::path& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().filename().native().starts_with("."))
            found.push_back(entry.path().string());
    }
    return found;
}

TEST(SignalEnd, SigtermRightAfterARecordWriteEndsCleanlyWithTheRecordsWhole)
{
    // The player is built in the folder above the tests' program.
    const fs::path program =
        fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "vnplayer";
    if (!fs::exists(program))
        GTEST_SKIP() << "the player is not built at " << program;
    QTemporaryDir scratch;
    const fs::path root = scratch.path().toStdString();
    const fs::path game = root / "game";
    const fs::path data = root / "data";
    copyDemoGame(QString::fromStdString(game.string()));
    const std::string shipped = fileBytes(game / "cgmode.dat");
    const int port = freePort();
    ASSERT_NE(port, 0);

    Player player(
        {program.string(), game.string()},
        {"QT_QPA_PLATFORM=vnc:size=1024x768:port=" + std::to_string(port), "SDL_AUDIODRIVER=dummy",
         "XDG_DATA_HOME=" + data.string(), "XDG_CONFIG_HOME=" + (root / "config").string(),
         "XDG_STATE_HOME=" + (root / "state").string(), "XDG_RUNTIME_DIR=" + root.string(),
                   withoutLeakCheck()},
        root / "stderr.txt");
    VncKeys keys;
    ASSERT_TRUE(keys.connect(port, std::chrono::seconds(30))) << fileBytes(root / "stderr.txt");

    // Down marks the first title button (a new game) once the title is up, Return presses
    // it; in the story either key reads on. Pressed until the picture of the first pages
    // has been recorded as seen.
    const Clock::time_point until = Clock::now() + std::chrono::seconds(60);
    bool written = false;
    while (!written && Clock::now() < until) {
        keys.press(keyDown);
        keys.press(keyReturn);
        for (int i = 0; i < 25 && !written; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            written = fileBytes(game / "cgmode.dat") != shipped;
        }
    }
    ASSERT_TRUE(written) << "the keys never reached the story\n" << fileBytes(root / "stderr.txt");
    player.signal(SIGTERM);

    const std::optional<int> status = player.waitForEnd(std::chrono::seconds(30));
    ASSERT_TRUE(status) << "the player did not end";
    const std::string errors = fileBytes(root / "stderr.txt");
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << "wait status " << *status << "\n"
        << errors;
    EXPECT_EQ(errors.find("Cannot"), std::string::npos) << errors;

    EXPECT_TRUE(wholeCgRecord(fileBytes(game / "cgmode.dat"))) << fileBytes(game / "cgmode.dat");
    EXPECT_EQ(fileBytes(game / "state.dat"),
              fileBytes(fs::path(VNPLAYER_SOURCE_DIR) / "demo/state.dat"));
    // The page read on to, shown in the same step that wrote cgmode.dat, within a second
    // of the first page's write: it was outstanding, and the end wrote it.
    const fs::path pagesFolder = data / "vnplayer" / "read-pages";
    ASSERT_TRUE(fs::is_directory(pagesFolder));
    const std::vector<fs::directory_entry> pagesFiles{fs::directory_iterator(pagesFolder), {}};
    ASSERT_EQ(pagesFiles.size(), 1u);
    std::size_t damaged = 0;
    const std::set<PageKey> pages =
        reading::ReadPages::parse(fileBytes(pagesFiles.front().path()), &damaged);
    EXPECT_GE(pages.size(), 2u);
    EXPECT_EQ(damaged, 0u);
    EXPECT_EQ(hiddenFiles(game), std::vector<std::string>{});
    EXPECT_EQ(hiddenFiles(data), std::vector<std::string>{});
}

} // namespace
