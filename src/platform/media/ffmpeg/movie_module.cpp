// The movie module: decoding with FFmpeg (libavformat, libavcodec, swscale, swresample),
// built as a shared object of its own and loaded by MovieDecoder at the first movie.

#include "platform/errors.h"
#include "platform/media/movie_codec.h"
#include "platform/sound/mixer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>

namespace platform {

namespace {

struct CloseFormat {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct FreeCodec {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FreePacket {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FreeFrame {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct FreeScaler {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct FreeResampler {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

using CodecPointer = std::unique_ptr<AVCodecContext, FreeCodec>;

// Sound that starts more than this far after the place asked for is not led in by silence
// (a broken time stamp, not a real pause).
constexpr double longestLeadIn = 10.0;

void quietLogging()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// The best stream of a kind with its decoder opened; -1 when there is none that decodes.
int openStream(AVFormatContext* format, AVMediaType kind, CodecPointer& decoder)
{
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(format, kind, -1, -1, &codec, 0);
    if (index < 0 || !codec)
        return -1;
    CodecPointer context(avcodec_alloc_context3(codec));
    const AVCodecParameters* parameters = format->streams[index]->codecpar;
    if (!context || avcodec_parameters_to_context(context.get(), parameters) < 0)
        return -1;
    context->thread_count = 1;
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return -1;
    decoder = std::move(context);
    return index;
}

std::string quoted(const std::filesystem::path& file)
{
    return "\"" + file.string() + "\"";
}

} // namespace

// Reads a movie file with libavformat and decodes its first video stream and its first
// audio stream, one packet at a time, on whatever thread calls it (one thread at a time).
// Pictures are converted with swscale, sound is resampled with swresample; mono sound goes
// to both channels at unity gain. No threads of its own.
class FfmpegMovieCodec final : public MovieCodec {
public:
    explicit FfmpegMovieCodec(const std::filesystem::path& file);

    bool hasSound() const override { return soundIndex >= 0; }
    QSize pictureSize() const override;
    void setOutputSize(QSize size) override { wantedSize = size; }
    QSize outputSize() const override { return wantedSize; }
    double frameDuration() const override { return pictureDuration; }
    double duration() const override;
    bool decodeNext(DecodedMedia& out) override;
    bool seek(double seconds) override;

private:
    struct Streams;

    bool readNext(DecodedMedia& out);
    bool seekTo(double seconds);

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

struct FfmpegMovieCodec::Streams {
    std::unique_ptr<AVFormatContext, CloseFormat> format;
    CodecPointer picture;
    CodecPointer sound;
    std::unique_ptr<AVPacket, FreePacket> packet{av_packet_alloc()};
    std::unique_ptr<AVFrame, FreeFrame> frame{av_frame_alloc()};
    std::unique_ptr<SwsContext, FreeScaler> scaler;
    std::unique_ptr<SwrContext, FreeResampler> resampler;
};

FfmpegMovieCodec::FfmpegMovieCodec(const std::filesystem::path& file)
    : streams(std::make_unique<Streams>())
{
    quietLogging();
    if (!streams->packet || !streams->frame)
        throw std::bad_alloc();
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0)
        throw GameError("cannot open the movie " + quoted(file));
    streams->format.reset(format);
    if (avformat_find_stream_info(format, nullptr) < 0)
        throw GameError("cannot read the streams of the movie " + quoted(file));
    pictureIndex = openStream(format, AVMEDIA_TYPE_VIDEO, streams->picture);
    if (pictureIndex < 0)
        throw GameError("the movie " + quoted(file) + " has no picture that can be decoded");
    soundIndex = openStream(format, AVMEDIA_TYPE_AUDIO, streams->sound);
    if (soundIndex >= 0)
        makeResampler();
    if (format->start_time != AV_NOPTS_VALUE)
        startSeconds = double(format->start_time) / AV_TIME_BASE;
    const AVRational rate = av_guess_frame_rate(format, format->streams[pictureIndex], nullptr);
    if (rate.num > 0 && rate.den > 0)
        pictureDuration = double(rate.den) / rate.num;
    restartAt(0);
}

QSize FfmpegMovieCodec::pictureSize() const
{
    return {streams->picture->width, streams->picture->height};
}

double FfmpegMovieCodec::duration() const
{
    const std::int64_t length = streams->format->duration;
    return length == AV_NOPTS_VALUE || length < 0 ? 0.0 : double(length) / AV_TIME_BASE;
}

// No exception leaves the module: memory running out while decoding ends the movie there,
// as a damaged file does.
bool FfmpegMovieCodec::decodeNext(DecodedMedia& out)
{
    try {
        return readNext(out);
    } catch (const std::exception&) {
        av_packet_unref(streams->packet.get());
        finished = true;
        return false;
    }
}

bool FfmpegMovieCodec::seek(double seconds)
{
    try {
        return seekTo(seconds);
    } catch (const std::exception&) {
        return false;
    }
}

bool FfmpegMovieCodec::readNext(DecodedMedia& out)
{
    if (finished)
        return false;
    AVPacket* packet = streams->packet.get();
    if (!draining && av_read_frame(streams->format.get(), packet) >= 0) {
        if (packet->stream_index == pictureIndex)
            decodePacket(streams->picture.get(), packet, out);
        else if (packet->stream_index == soundIndex)
            decodePacket(streams->sound.get(), packet, out);
        av_packet_unref(packet);
        return true;
    }
    // The end of the file, or a read error that we take as the end: empty both decoders.
    draining = true;
    decodePacket(streams->picture.get(), nullptr, out);
    if (streams->sound) {
        decodePacket(streams->sound.get(), nullptr, out);
        drainResampler(out);
    }
    finished = true;
    return true;
}

bool FfmpegMovieCodec::seekTo(double seconds)
{
    // The start is position 0 rather than the container's start time: seeking backward to
    // 0 lands on the first pack, and playback from there repeats the first run exactly.
    const std::int64_t stamp =
        seconds <= 0 ? 0 : std::llround((startSeconds + seconds) * AV_TIME_BASE);
    if (av_seek_frame(streams->format.get(), -1, stamp, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    avcodec_flush_buffers(streams->picture.get());
    if (streams->sound) {
        avcodec_flush_buffers(streams->sound.get());
        makeResampler();
    }
    restartAt(std::max(seconds, 0.0));
    return true;
}

void FfmpegMovieCodec::decodePacket(AVCodecContext* decoder, const AVPacket* packet,
                                DecodedMedia& out)
{
    // A damaged packet is passed over; the decoder conceals what it can.
    if (avcodec_send_packet(decoder, packet) < 0 && packet)
        return;
    AVFrame* frame = streams->frame.get();
    while (avcodec_receive_frame(decoder, frame) == 0) {
        if (decoder == streams->picture.get())
            addPicture(out);
        else
            addSound(out);
        av_frame_unref(frame);
    }
}

void FfmpegMovieCodec::addPicture(DecodedMedia& out)
{
    const AVFrame* frame = streams->frame.get();
    const std::int64_t stamp = frame->best_effort_timestamp;
    const double time =
        stamp == AV_NOPTS_VALUE ? nextPictureTime : streamSeconds(pictureIndex, stamp);
    nextPictureTime = time + pictureDuration;
    if (nextPictureTime <= target + 1e-6 || frame->width <= 0 || frame->height <= 0)
        return;
    const QSize size = wantedSize.isEmpty() ? QSize(frame->width, frame->height) : wantedSize;
    SwsContext* scaler = sws_getCachedContext(
        streams->scaler.release(), frame->width, frame->height, AVPixelFormat(frame->format),
        size.width(), size.height(), AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
    streams->scaler.reset(scaler);
    QImage image(size, QImage::Format_RGB32);
    if (!scaler || image.isNull())
        return;
    std::uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    out.frames.push_back({std::move(image), time});
}

void FfmpegMovieCodec::addSound(DecodedMedia& out)
{
    const AVFrame* frame = streams->frame.get();
    SwrContext* resampler = streams->resampler.get();
    if (!resampler)
        return;
    if (!soundPlaced) {
        // Line the first sound up with the place asked for.
        soundPlaced = true;
        const std::int64_t stamp = frame->best_effort_timestamp;
        const double lead =
            stamp == AV_NOPTS_VALUE ? 0.0 : streamSeconds(soundIndex, stamp) - target;
        const long long frames = std::llround(std::min(lead, longestLeadIn) * Mixer::sampleRate);
        if (frames > 0)
            out.sound.insert(out.sound.end(), std::size_t(frames) * Mixer::channels, 0.0f);
        else
            soundToSkip = -frames;
    }
    const int room = swr_get_out_samples(resampler, frame->nb_samples);
    if (room <= 0)
        return;
    converted.resize(std::size_t(room) * Mixer::channels);
    auto* into = reinterpret_cast<std::uint8_t*>(converted.data());
    const int made = swr_convert(resampler, &into, room,
                                 const_cast<const std::uint8_t**>(frame->extended_data),
                                 frame->nb_samples);
    appendSound(converted.data(), made, out);
}

void FfmpegMovieCodec::drainResampler(DecodedMedia& out)
{
    SwrContext* resampler = streams->resampler.get();
    const int room = resampler ? swr_get_out_samples(resampler, 0) : 0;
    if (room <= 0)
        return;
    converted.resize(std::size_t(room) * Mixer::channels);
    auto* into = reinterpret_cast<std::uint8_t*>(converted.data());
    appendSound(converted.data(), swr_convert(resampler, &into, room, nullptr, 0), out);
}

void FfmpegMovieCodec::appendSound(const float* stereo, int frames, DecodedMedia& out)
{
    if (frames <= 0)
        return;
    const long long skipped = std::min<long long>(soundToSkip, frames);
    soundToSkip -= skipped;
    out.sound.insert(out.sound.end(), stereo + skipped * Mixer::channels,
                     stereo + std::size_t(frames) * Mixer::channels);
}

// Float stereo at the mixer's rate. Mono is copied to both sides at full level: a default
// upmix would put the centre channel 3 dB down on each side.
void FfmpegMovieCodec::makeResampler()
{
    const AVCodecContext* sound = streams->sound.get();
    AVChannelLayout input{};
    if (sound->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && sound->ch_layout.nb_channels > 0)
        av_channel_layout_copy(&input, &sound->ch_layout);
    else
        av_channel_layout_default(&input, std::max(1, sound->ch_layout.nb_channels));
    AVChannelLayout output{};
    av_channel_layout_default(&output, Mixer::channels);
    SwrContext* made = nullptr;
    int result = swr_alloc_set_opts2(&made, &output, AV_SAMPLE_FMT_FLT, Mixer::sampleRate, &input,
                                     sound->sample_fmt, sound->sample_rate, 0, nullptr);
    streams->resampler.reset(made);
    if (result >= 0 && input.nb_channels == 1) {
        const double unity[2] = {1.0, 1.0};
        result = swr_set_matrix(made, unity, 1);
    }
    if (result >= 0)
        result = swr_init(made);
    av_channel_layout_uninit(&input);
    av_channel_layout_uninit(&output);
    if (result < 0) {
        // Pictures without sound rather than no movie.
        streams->resampler.reset();
        streams->sound.reset();
        soundIndex = -1;
    }
}

void FfmpegMovieCodec::restartAt(double seconds)
{
    target = seconds;
    nextPictureTime = seconds;
    soundPlaced = false;
    soundToSkip = 0;
    draining = false;
    finished = false;
}

double FfmpegMovieCodec::streamSeconds(int streamIndex, long long timestamp) const
{
    const AVRational base = streams->format->streams[streamIndex]->time_base;
    return double(timestamp) * av_q2d(base) - startSeconds;
}

} // namespace platform

// The entry points MovieDecoder looks up.
extern "C" {

__attribute__((visibility("default"))) platform::MovieCodec*
vnplayer_movie_open(const char* file, char* error, unsigned long errorSize)
{
    try {
        return new platform::FfmpegMovieCodec(file);
    } catch (const std::exception& e) {
        if (errorSize > 0) {
            std::strncpy(error, e.what(), errorSize - 1);
            error[errorSize - 1] = '\0';
        }
        return nullptr;
    }
}

__attribute__((visibility("default"))) int vnplayer_movie_interface()
{
    return platform::movie_module::interfaceVersion;
}

__attribute__((visibility("default"))) const char* vnplayer_movie_library_version()
{
    return av_version_info();
}

} // extern "C"
