#pragma once

#include <QImage>
#include <QSize>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/media/movie_codec.h"

namespace platform {

// Reads a movie file and decodes its first video stream and its first audio stream, one
// packet at a time, on whatever thread calls it (one thread at a time). Pictures are
// converted to 32-bit RGB, sound is resampled to the mixer's float stereo; mono sound goes
// to both channels at unity gain. No threads of its own.
//
// The decoding itself is FFmpeg's, in the movie module (vnplayer-movie.so), which the first
// decoder loads; see movieModuleVersion for where it is looked for.
class MovieDecoder {
public:
    // Opens the file and both decoders. Throws GameError naming the file when it cannot be
    // read, is not a container the decoder knows, or has no video stream it can decode,
    // and naming the module when the module cannot be loaded. A sound stream that cannot
    // be decoded is left out.
    explicit MovieDecoder(const std::filesystem::path& file);
    // A decoder over a codec made elsewhere, in place of the module's (tests).
    explicit MovieDecoder(std::unique_ptr<MovieCodec> codec);
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    bool hasSound() const { return codec->hasSound(); }
    // The movie's own picture size.
    QSize pictureSize() const { return codec->pictureSize(); }
    // Pictures come out scaled to `size` (smoothly); an empty size gives them at the movie's
    // own size.
    void setOutputSize(QSize size) { codec->setOutputSize(size); }
    QSize outputSize() const { return codec->outputSize(); }
    // How long one picture stays, from the stream's frame rate (1/25 s when unknown).
    double frameDuration() const { return codec->frameDuration(); }
    // The container's duration in seconds; 0 when it does not say.
    double duration() const { return codec->duration(); }

    // Reads the next packet and appends what it decodes to `out`. At the end of the file it
    // drains both decoders and the resampler, so no picture or sample is lost. Returns false,
    // appending nothing, once everything is out.
    bool decodeNext(DecodedMedia& out) { return codec->decodeNext(out); }

    // Goes back to `seconds` from the start: the decoders are flushed and the resampler is
    // made afresh, so the next output is what a fresh decoder gives from there. Pictures
    // ending before that time are skipped. False when the container cannot seek (the
    // decoder is then unusable).
    bool seek(double seconds) { return codec->seek(seconds); }

private:
    std::unique_ptr<MovieCodec> codec;
};

// The version of FFmpeg the movie module was built with, loading the module if need be;
// or why it cannot be loaded. The module is looked for at VNPLAYER_MOVIE_MODULE when that
// is set, else in the installed place relative to the program, then beside the program and
// one folder up (a build tree's program, tests and benchmarks). It is looked for once per
// process: a module that is missing, is not ours, or was built for another interface (see
// movie_module::interfaceVersion) is let go again and said once on standard error, and
// every movie is then skipped as a missing file is.
std::string movieModuleVersion();

// Whether the movie module has been loaded in this process.
bool movieModuleLoaded();

// Loads the movie module ahead of the first movie, from any thread, saying nothing: a module
// that cannot be loaded is said by the first movie or version asked for, as without this.
void prepareMovieModule();

// For tests: forgets the outcome of the last load, so that the next movie looks for the
// module again. A module that had loaded stays in memory.
void forgetMovieModule();

} // namespace platform
