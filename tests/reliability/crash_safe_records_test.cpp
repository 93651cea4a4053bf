// The record files survive a player killed while it writes them. A child process rewrites
// state.dat, save1.dat, cgmode.dat and endlist.dat in a tight loop, each time switching the
// file between two contents the game could write; the test kills it with SIGKILL at random
// moments and then reads the folder. Every file must be whole (the old content or the new,
// never missing or cut short), every write the child had finished must be there, a killed
// write may leave at most its one temporary file behind, and the next completed write of
// that record removes it.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files/game_folder.h"
#include "platform/files/record_file.h"

namespace fs = std::filesystem;

namespace {

constexpr int kills = 250;
constexpr unsigned seed = 20240613;
constexpr int maxDelayMicroseconds = 3000;

// One record file and its two contents, built by the game's own writer.
struct Record {
    std::string name;
    std::array<std::string, 2> versions;
};

using Fill = void (*)(platform::RecordWriter&, int version);

std::string built(platform::GameFolder& folder, const std::string& name, Fill fill,
                  int version)
{
    platform::RecordWriter writer(folder, "\\" + name);
    fill(writer, version);
    return writer.bytes();
}

void fillState(platform::RecordWriter& w, int version)
{
    for (int value : {1, 1 - version, 1})
        w.printNumber(value);
}

void fillSlot(platform::RecordWriter& w, int version)
{
    w.printNumber(version == 0 ? 12 : -5);
}

// A few hundred lines, so that a write takes a little while.
void fillCgMode(platform::RecordWriter& w, int version)
{
    constexpr int pictures = 400;
    w.writeNumber(pictures);
    for (int i = 1; i <= pictures; ++i)
        w.writeBool(version == 1 && i % 3 != 0);
}

void fillEndList(platform::RecordWriter& w, int version)
{
    w.writeNumber(4);
    for (int flag : {version, 0, version, 1})
        w.writeNumber(flag);
}

const std::array<std::pair<const char*, Fill>, 4> recordKinds = {{
    {"state.dat", fillState},
    {"save1.dat", fillSlot},
    {"cgmode.dat", fillCgMode},
    {"endlist.dat", fillEndList},
}};

std::vector<Record> makeRecords(platform::GameFolder& folder)
{
    std::vector<Record> records;
    for (const auto& [name, fill] : recordKinds)
        records.push_back({name, {built(folder, name, fill, 0), built(folder, name, fill, 1)}});
    return records;
}

// ---- the child ----

// Rewrites the files one after the other, starting with `first`, each with the version it
// does not hold; one byte down the pipe after each finished write. Never returns.
[[noreturn]] void rewriteForever(const fs::path& root, std::array<int, 4> held, int first,
                                 int reportFd)
{
    try {
        platform::GameFolder folder(root);
        for (long step = 0;; ++step) {
            const std::size_t k = static_cast<std::size_t>((first + step) % 4);
            const auto& [name, fill] = recordKinds[k];
            platform::RecordWriter writer(folder, std::string("\\") + name);
            held[k] ^= 1;
            fill(writer, held[k]);
            writer.commit();
            const char done = 1;
            if (::write(reportFd, &done, 1) != 1)
                ::_exit(3);
        }
    } catch (...) {
        ::_exit(2);
    }
}

// ---- the parent ----

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names of the temporary files in the folder: ".<record name>." and six characters.
std::vector<std::string> temporaries(const fs::path& root)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(root)) {
        const std::string name = entry.path().filename().native();
        if (name.starts_with("."))
            found.push_back(name);
    }
    return found;
}

// Which record a temporary belongs to, or -1 when its name fits none.
int temporaryOwner(const std::vector<Record>& records, const std::string& name)
{
    for (std::size_t k = 0; k < records.size(); ++k) {
        const std::string prefix = "." + records[k].name + ".";
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix))
            return static_cast<int>(k);
    }
    return -1;
}

struct KillOutcome {
    int finishedWrites = 0; // reported by the child before it died
    int writing = 0;        // the record the child was writing when it died
};

class CrashSafeRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path().toStdString();
        records = makeRecords(folder);
        for (std::size_t k = 0; k < records.size(); ++k) {
            std::ofstream(root / records[k].name, std::ios::binary) << records[k].versions[0];
            held[k] = 0;
        }
    }

    // Starts a writer, lets it finish at least one write, waits 0 to 3 ms and kills it.
    KillOutcome killWriterOnce(int first, int delayMicroseconds)
    {
        int report[2];
        if (::pipe(report) != 0)
            ADD_FAILURE() << "pipe failed";
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(report[0]);
            rewriteForever(root, held, first, report[1]);
        }
        ::close(report[1]);
        char byte = 0;
        KillOutcome outcome;
        if (::read(report[0], &byte, 1) == 1)
            ++outcome.finishedWrites;
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself with status " << status;
        while (::read(report[0], &byte, 1) == 1)
            ++outcome.finishedWrites;
        ::close(report[0]);
        outcome.writing = (first + outcome.finishedWrites) % 4;
        return outcome;
    }

    // Every file is whole; each holds the version its finished writes give it, and the one
    // being written may also hold the version it was getting.
    void checkFiles(int first, const KillOutcome& outcome)
    {
        for (int k = 0; k < 4; ++k) {
            const Record& record = records[static_cast<std::size_t>(k)];
            const int writes = finishedWritesOf(k, first, outcome.finishedWrites);
            const int expected = (held[static_cast<std::size_t>(k)] + writes) % 2;
            const fs::path path = root / record.name;
            ASSERT_TRUE(fs::exists(path)) << record.name << " is missing";
            const std::string bytes = readFile(path);
            int found = -1;
            if (bytes == record.versions[static_cast<std::size_t>(expected)])
                found = expected;
            else if (k == outcome.writing && bytes == record.versions[1 - expected])
                found = 1 - expected;
            ASSERT_NE(found, -1) << record.name << " holds " << bytes.size()
                                 << " bytes that are neither its old nor its new content";
            held[static_cast<std::size_t>(k)] = found;
        }
    }

    static int finishedWritesOf(int k, int first, int finished)
    {
        const int offset = (k - first + 4) % 4;
        return finished > offset ? (finished - offset + 3) / 4 : 0;
    }

    // A kill may leave the temporary of the write it cut off, holding a beginning of that
    // file's old or new content; nothing else appears.
    void checkTemporaries(const KillOutcome& outcome)
    {
        int fresh = 0;
        for (const std::string& name : temporaries(root)) {
            if (!seen.insert(name).second)
                continue;
            ++fresh;
            const int owner = temporaryOwner(records, name);
            ASSERT_EQ(owner, outcome.writing) << "unexpected file " << name;
            const Record& record = records[static_cast<std::size_t>(owner)];
            const std::string bytes = readFile(root / name);
            EXPECT_TRUE(record.versions[0].starts_with(bytes) ||
                        record.versions[1].starts_with(bytes))
                << name << " holds bytes that are no beginning of " << record.name;
        }
        EXPECT_LE(fresh, 1) << "one killed write left more than one temporary";
    }

    QTemporaryDir dir;
    fs::path root;
    platform::GameFolder folder{"."};
    std::vector<Record> records;
    std::array<int, 4> held{};
    std::set<std::string> seen;
};

TEST_F(CrashSafeRecords, AKilledWriterLeavesEveryRecordOldOrNew)
{
    std::printf("[ CrashSafe ] random seed %u, %d kills\n", seed, kills);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, maxDelayMicroseconds);
    int finishedWrites = 0;
    for (int i = 0; i < kills; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i + 1) + ", seed " + std::to_string(seed));
        const int first = i % 4;
        const KillOutcome outcome = killWriterOnce(first, delay(random));
        ASSERT_GE(outcome.finishedWrites, 1) << "the writer never finished a write";
        ASSERT_NO_FATAL_FAILURE(checkFiles(first, outcome));
        ASSERT_NO_FATAL_FAILURE(checkTemporaries(outcome));
        finishedWrites += outcome.finishedWrites;
    }
    const std::size_t lying = temporaries(root).size();
    std::printf("[ CrashSafe ] %d finished writes; %zu temporaries left by %d kills, %zu of "
                "them still there\n",
                finishedWrites, seen.size(), kills, lying);
    // Each writer first completes a write of the record it starts with, and the starts go
    // round the four records, so only the last four kills can still have a leftover. One
    // more write of each record clears them all.
    EXPECT_LE(lying, 4u);
    platform::GameFolder gameFolder(root);
    for (std::size_t k = 0; k < records.size(); ++k) {
        platform::RecordWriter writer(gameFolder, "\\" + records[k].name);
        recordKinds[k].second(writer, held[k]);
        writer.commit();
    }
    EXPECT_EQ(temporaries(root), std::vector<std::string>{});
}

} // namespace
