#include "platform/media/movie_decoder.h"

#include "platform/errors.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr const char* moduleFile = "vnplayer-movie.so";

// The module's entry points. It is loaded once for the process and never unloaded: codecs
// made by it may live until the end.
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
        module.open = reinterpret_cast<movie_module::Open>(dlsym(handle, movie_module::openName));
        module.version =
            reinterpret_cast<movie_module::Version>(dlsym(handle, movie_module::versionName));
        if (!module.open || !module.version)
            module.failure = candidate.string() + " is not the player's movie module";
        return module;
    }
    module.failure = std::string(moduleFile) + " is not installed (looked for " + tried + ")";
    return module;
}

std::mutex moduleMutex;
std::atomic<bool> loaded = false;

// The loaded module, or why it could not be loaded. A failure is not kept: the next movie
// tries again.
MovieModule movieModule()
{
    static MovieModule module;
    const std::lock_guard lock(moduleMutex);
    if (!loaded) {
        module = loadModule();
        loaded = module.failure.empty();
    }
    return module;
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

} // namespace platform
