#include "platform/media/movie_decoder.h"

#include "platform/errors.h"
#include "platform/mci/mci_test_support.h"
#include "platform/media/movie_codec.h"
#include "platform/media/movie_test_support.h"

#include <QtGlobal>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// The movie module is looked for once per process. Stand-in modules built beside the tests
// (tests/platform/media/modules) are refused, let go, and said once; every movie after is
// skipped as a missing file is.

namespace {

using platform::MultimediaControl;

// Points the loader at a module of the test's choosing, and back at the real one after.
class MovieModuleTest : public movietest::MovieFixture {
protected:
    MovieModuleTest() : before(qgetenv("VNPLAYER_MOVIE_MODULE")) {}

    ~MovieModuleTest() override
    {
        if (before.isEmpty())
            qunsetenv("VNPLAYER_MOVIE_MODULE");
        else
            qputenv("VNPLAYER_MOVIE_MODULE", before);
        platform::forgetMovieModule();
    }

    static void useModule(const char* file) { qputenv("VNPLAYER_MOVIE_MODULE", file); }

    // Why a decoder for a fixture movie could not be made.
    static std::string failureOpening()
    {
        try {
            platform::MovieDecoder decoder(movietest::fixture("tone.mpg"));
        } catch (const platform::GameError& error) {
            return error.what();
        }
        ADD_FAILURE() << "a decoder was made";
        return {};
    }

    const QByteArray before;
};

// Whether the process still holds `file` open.
bool stillLoaded(const char* file)
{
    void* handle = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

TEST_F(MovieModuleTest, AModuleOfAnotherBuildIsRefusedOnceWithOneMessage)
{
    const std::string ours = std::to_string(platform::movie_module::interfaceVersion);
    const std::string newer = std::to_string(platform::movie_module::interfaceVersion + 1);
    const struct {
        const char* what;
        const char* file;
        std::vector<std::string> named;
    } cases[] = {
        {"a newer interface", VNPLAYER_FAKE_MOVIE_NEWER,
         {"interface " + newer + ",", "needs interface " + ours}},
        {"from before the interfaces were numbered", VNPLAYER_FAKE_MOVIE_UNNUMBERED,
         {"interface 1,", "needs interface " + ours}},
        {"no open entry point", VNPLAYER_FAKE_MOVIE_INCOMPLETE, {"lacks vnplayer_movie_open"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::forgetMovieModule();
        useModule(c.file);
        testing::internal::CaptureStderr();
        const std::string first = failureOpening();
        // A good module in its place now changes nothing: the load is not tried again.
        useModule(VNPLAYER_MOVIE_MODULE_FILE);
        const std::string second = failureOpening();
        const std::string version = platform::movieModuleVersion();
        const std::string said = testing::internal::GetCapturedStderr();

        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(c.file), std::string::npos) << said;
        for (const std::string& part : c.named)
            EXPECT_NE(said.find(part), std::string::npos) << part << " in " << said;
        EXPECT_NE(first.find("tone.mpg"), std::string::npos) << first;
        EXPECT_NE(first.find(c.file), std::string::npos) << first;
        EXPECT_EQ(second, first);
        EXPECT_EQ(version.rfind("(no movies: ", 0), 0u) << version;
        EXPECT_FALSE(platform::movieModuleLoaded());
        EXPECT_FALSE(stillLoaded(c.file)) << "the refused module is let go";
    }
    // Once forgotten, the real module loads and plays.
    platform::forgetMovieModule();
    EXPECT_TRUE(platform::MovieDecoder(movietest::fixture("tone.mpg")).hasSound());
    EXPECT_TRUE(platform::movieModuleLoaded());
}

// Loaded ahead of the first movie (by reading ahead), a module that is refused says nothing
// then; the first movie says it, once, as without the load ahead.
TEST_F(MovieModuleTest, LoadedAheadARefusedModuleIsSaidByTheFirstMovie)
{
    platform::forgetMovieModule();
    useModule(VNPLAYER_FAKE_MOVIE_INCOMPLETE);
    testing::internal::CaptureStderr();
    platform::prepareMovieModule();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing said ahead";
    testing::internal::CaptureStderr();
    const std::string failure = failureOpening();
    failureOpening();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("lacks vnplayer_movie_open"), std::string::npos) << said;
    EXPECT_NE(failure.find("tone.mpg"), std::string::npos) << failure;
    platform::forgetMovieModule();
    useModule(VNPLAYER_MOVIE_MODULE_FILE);
    platform::prepareMovieModule();
    EXPECT_TRUE(platform::movieModuleLoaded());
}

TEST_F(MovieModuleTest, WithTheModuleRefusedAMovieIsSkippedAsAMissingOneIs)
{
    platform::forgetMovieModule();
    useModule(VNPLAYER_FAKE_MOVIE_NEWER);
    testing::internal::CaptureStderr();
    MultimediaControl control(mci, mixer, movietest::manualTiming(clock, false));
    for (const char* name : {"avi\\silent.mpg", "avi\\missing.mpg"}) {
        SCOPED_TRACE(name);
        control.DeviceType = "mpegvideo";
        control.FileName = gamePath(name);
        control.hWndDisplay = stage.client();
        EXPECT_NO_THROW(control.command("Open"));
        EXPECT_FALSE(control.isOpen());
        mcitest::expectErrorReply(mci.log().back().reply);
        const std::size_t logged = mci.log().size();
        control.command("Prev");
        control.command("Play");
        EXPECT_EQ(control.Mode(), MultimediaControl::modeNotReady);
        EXPECT_EQ(mci.log().size(), logged);
        EXPECT_EQ(stageShade(), "stage");
        EXPECT_EQ(platform::MovieDevice::decodingThreads(), 0);
    }
    testing::internal::GetCapturedStderr();
}

} // namespace
