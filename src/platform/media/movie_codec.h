#pragma once

#include <QImage>
#include <QSize>

#include <vector>

namespace platform {

// One picture of a movie, in QImage::Format_RGB32 at the movie's own size or the size
// asked for (see MovieDecoder::setOutputSize). `time` is in
// seconds from the start of the movie (the container's start time is taken off, so the
// first picture of an MPEG program stream comes at about 0, not at 0.52).
struct MovieFrame {
    QImage image;
    double time = 0;
};

// What decoding a packet gave: pictures in the order they are shown, and sound as
// interleaved float stereo at Mixer::sampleRate. The sound always runs on from the place
// the last start or seek asked for: a stream whose sound begins later is led in by
// silence, one that begins earlier is cut.
struct DecodedMedia {
    std::vector<MovieFrame> frames;
    std::vector<float> sound;

    void clear()
    {
        frames.clear();
        sound.clear();
    }
};

// The decoding of one movie file, as the movie module (a shared object loaded at the first
// movie, so that FFmpeg and the hundred libraries under it cost nothing at start-up) makes
// it. MovieDecoder is the one user; see there for what each call does.
class MovieCodec {
public:
    virtual ~MovieCodec() = default;
    virtual bool hasSound() const = 0;
    virtual QSize pictureSize() const = 0;
    virtual void setOutputSize(QSize size) = 0;
    virtual QSize outputSize() const = 0;
    virtual double frameDuration() const = 0;
    virtual double duration() const = 0;
    virtual bool decodeNext(DecodedMedia& out) = 0;
    virtual bool seek(double seconds) = 0;
};

// The module's entry points, looked up by these names. Interface gives the number of the
// interface the module was built with; the player looks at it before anything else and
// refuses a module of another number, so a module left over from another build is never
// called through a layout it does not have. Open gives a codec, or null with the reason in
// `error` (up to `errorSize` bytes, terminated). No exception crosses the module's edge: a
// codec's calls do not throw either (a failure inside decodeNext ends the movie there).
//
// Raise `interfaceVersion` with every change to MovieCodec, DecodedMedia, MovieFrame or
// the entry points. Modules from before the number existed have no Interface entry point;
// they count as interface 1.
namespace movie_module {
inline constexpr int interfaceVersion = 2;
inline constexpr int unnumberedInterface = 1;
inline constexpr const char* interfaceName = "vnplayer_movie_interface";
inline constexpr const char* openName = "vnplayer_movie_open";
inline constexpr const char* versionName = "vnplayer_movie_library_version";
using Interface = int (*)();
using Open = MovieCodec* (*)(const char* file, char* error, unsigned long errorSize);
using Version = const char* (*)();
} // namespace movie_module

} // namespace platform
