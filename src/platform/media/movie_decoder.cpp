#include "platform/media/movie_decoder.h"

#include "platform/errors.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr const char* moduleFile = "vnplayer-movie.so";

// The module's entry points, or why there are none. A module that loads stays loaded for
// the process: codecs made by it may live until the end.
struct MovieModule {
    movie_module::Open open = nullptr;
    movie_module::Version version = nullptr;
    std::string failure;
};

std::vector<fs::path> moduleCandidates()
{
    if (const char* chosen = std::getenv("VNPLAYER_MOVIE_MODULE"); chosen && *chosen)
        return {chosen};
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error).parent_path();
    if (error)
        return {moduleFile};
    return {program / VNPLAYER_MOVIE_MODULE_DIR / moduleFile, program / moduleFile,
            program.parent_path() / moduleFile};
}

template <typename Function>
Function entryPoint(void* handle, const char* name)
{
    return reinterpret_cast<Function>(dlsym(handle, name));
}

// Why the module opened from `file` cannot be used, or nothing. Its interface number is
// asked first: nothing else of a module from another build may be called.
std::string refusal(void* handle, const fs::path& file)
{
    const auto interface = entryPoint<movie_module::Interface>(handle, movie_module::interfaceName);
    const bool opens = dlsym(handle, movie_module::openName) != nullptr;
    if (!interface && !opens)
        return file.string() + " is not the player's movie module";
    const int found = interface ? interface() : movie_module::unnumberedInterface;
    if (found != movie_module::interfaceVersion)
        return file.string() + " is a movie module of interface " + std::to_string(found)
            + ", and this player needs interface "
            + std::to_string(movie_module::interfaceVersion) + " (it comes from another build)";
    for (const char* name : {movie_module::openName, movie_module::versionName}) {
        if (!dlsym(handle, name))
            return file.string() + " is not a whole movie module: it lacks " + name;
    }
    return {};
}

MovieModule loadModule()
{
    MovieModule module;
    std::string tried;
    for (const fs::path& candidate : moduleCandidates()) {
        std::error_code error;
        if (candidate.has_parent_path() && !fs::exists(candidate, error)) {
            tried += (tried.empty() ? "" : ", ") + candidate.string();
            continue;
        }
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            module.failure = std::string("cannot load the movie module: ") + dlerror();
            return module;
        }
        module.failure = refusal(handle, candidate);
        if (!module.failure.empty()) {
            dlclose(handle);
            return module;
        }
        module.open = entryPoint<movie_module::Open>(handle, movie_module::openName);
        module.version = entryPoint<movie_module::Version>(handle, movie_module::versionName);
        return module;
    }
    module.failure = std::string(moduleFile) + " is not installed (looked for " + tried + ")";
    return module;
}

std::mutex moduleMutex;
std::optional<MovieModule> moduleTried; // under moduleMutex
bool failureSaid = false;               // under moduleMutex
std::atomic<bool> loaded = false;

// The loaded module, or why it could not be loaded. The module is looked for once: after
// a failure every movie is skipped at once, as a missing file is, and the failure is said
// once, on standard error.
MovieModule movieModule(bool quietly = false)
{
    const std::lock_guard lock(moduleMutex);
    if (!moduleTried) {
        moduleTried = loadModule();
        loaded = moduleTried->failure.empty();
    }
    if (!loaded && !quietly && !std::exchange(failureSaid, true))
        std::fprintf(stderr, "vnplayer: %s; movies are not played\n", moduleTried->failure.c_str());
    return *moduleTried;
}

} // namespace

MovieDecoder::MovieDecoder(const std::filesystem::path& file)
{
    const MovieModule module = movieModule();
    if (!module.failure.empty())
        throw GameError("cannot play the movie \"" + file.string() + "\": " + module.failure);
    char error[512] = "";
    codec.reset(module.open(file.c_str(), error, sizeof error));
    if (!codec)
        throw GameError(error);
}

MovieDecoder::MovieDecoder(std::unique_ptr<MovieCodec> codec) : codec(std::move(codec)) {}

MovieDecoder::~MovieDecoder() = default;

std::string movieModuleVersion()
{
    const MovieModule module = movieModule();
    return module.failure.empty() ? module.version() : "(no movies: " + module.failure + ")";
}

bool movieModuleLoaded()
{
    return loaded;
}

void prepareMovieModule()
{
    movieModule(true);
}

void forgetMovieModule()
{
    const std::lock_guard lock(moduleMutex);
    moduleTried.reset();
    failureSaid = false;
    loaded = false;
}

} // namespace platform
