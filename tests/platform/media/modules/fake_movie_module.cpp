// Stand-ins for the movie module, built as shared objects of their own for the loader's
// tests (see tests/CMakeLists.txt). Each build leaves out or changes one entry point:
//   FAKE_INTERFACE   how far the number vnplayer_movie_interface gives is from the player's;
//                    not defined: no such entry point, as in modules from before the
//                    interfaces were numbered
//   FAKE_OPENS       defined: there is a vnplayer_movie_open (it opens nothing)
// None of them decodes anything: the player must refuse them before it opens a movie.

#include "platform/media/movie_codec.h"

#include <cstring>

extern "C" {

#ifdef FAKE_INTERFACE
__attribute__((visibility("default"))) int vnplayer_movie_interface()
{
    return platform::movie_module::interfaceVersion + FAKE_INTERFACE;
}
#endif

#ifdef FAKE_OPENS
__attribute__((visibility("default"))) platform::MovieCodec*
vnplayer_movie_open(const char*, char* error, unsigned long errorSize)
{
    std::strncpy(error, "a stand-in module opens no movie", errorSize - 1);
    error[errorSize - 1] = '\0';
    return nullptr;
}
#endif

__attribute__((visibility("default"))) const char* vnplayer_movie_library_version()
{
    return "stand-in";
}

} // extern "C"
