/*
 * Gathers each linked library's name and version string, asking each library at run time rather
 * than using its header constants.
 */
#include "platform/library_versions.h"

#include <QtGlobal>
#include <SDL2/SDL_version.h>
#include <fluidsynth.h>

#include "platform/media/movie_decoder.h"

namespace platform {

std::vector<std::pair<std::string, std::string>> libraryVersions()
{
    SDL_version sdl{};
    // SDL_GetVersion reports the SDL library loaded now, not the one the headers describe.
    SDL_GetVersion(&sdl);
    return {
        {"Qt", qVersion()},
        {"FluidSynth", fluid_version_str()},
        {"SDL", std::to_string(sdl.major) + "." + std::to_string(sdl.minor) + "." +
                    std::to_string(sdl.patch)},
        {"FFmpeg", movieModuleVersion()},
    };
}

} // namespace platform
