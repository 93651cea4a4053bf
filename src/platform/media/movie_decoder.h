#pragma once

#include <QImage>
#include <QSize>

#include <filesystem>
#include <memory>
#include <vector>

struct AVCodecContext;
struct AVPacket;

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

// Reads a movie file with libavformat and decodes its first video stream and its first
// audio stream, one packet at a time, on whatever thread calls it (one thread at a time).
// Pictures are converted with swscale, sound is resampled with swresample; mono sound goes
// to both channels at unity gain. No threads of its own.
class MovieDecoder {
public:
    // Opens the file and both decoders. Throws GameError naming the file when it cannot be
    // read, is not a container libavformat knows, or has no video stream it can decode.
    // A sound stream that cannot be decoded is left out.
    explicit MovieDecoder(const std::filesystem::path& file);
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    bool hasSound() const { return soundIndex >= 0; }
    // The movie's own picture size.
    QSize pictureSize() const;
    // Pictures come out scaled to `size` (smoothly, by swscale); an empty size gives them at
    // the movie's own size.
    void setOutputSize(QSize size) { wantedSize = size; }
    QSize outputSize() const { return wantedSize; }
    // How long one picture stays, from the stream's frame rate (1/25 s when unknown).
    double frameDuration() const { return pictureDuration; }
    // The container's duration in seconds; 0 when it does not say.
    double duration() const;

    // Reads the next packet and appends what it decodes to `out`. At the end of the file it
    // drains both decoders and the resampler, so no picture or sample is lost. Returns false,
    // appending nothing, once everything is out.
    bool decodeNext(DecodedMedia& out);

    // Goes back to `seconds` from the start: the decoders are flushed and the resampler is
    // made afresh, so the next output is what a fresh decoder gives from there. Pictures
    // ending before that time are skipped. False when the container cannot seek (the
    // decoder is then unusable).
    bool seek(double seconds);

private:
    struct Streams;

    void decodePacket(AVCodecContext* decoder, const AVPacket* packet, DecodedMedia& out);
    void addPicture(DecodedMedia& out);
    void addSound(DecodedMedia& out);
    void appendSound(const float* stereo, int frames, DecodedMedia& out);
    void drainResampler(DecodedMedia& out);
    void makeResampler();
    void restartAt(double seconds);
    double streamSeconds(int streamIndex, long long timestamp) const;

    std::unique_ptr<Streams> streams;
    int pictureIndex = -1;
    int soundIndex = -1;
    double startSeconds = 0;
    double pictureDuration = 0.04;
    QSize wantedSize;
    // Where output starts after the last start or seek, and where it stands.
    double target = 0;
    double nextPictureTime = 0;
    bool soundPlaced = false;
    long long soundToSkip = 0;
    bool draining = false;
    bool finished = false;
    std::vector<float> converted;
};

} // namespace platform
