#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds PCM wave file bytes for the tests.
namespace wavetest {

inline std::string littleEndian(std::uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

// `samples` holds one value per channel per frame, interleaved: unsigned 0..255 for 8-bit
// files, signed for 16-bit ones.
inline std::string pcmWave(int rate, int channels, int bits, const std::vector<int>& samples)
{
    const int bytesPerSample = bits / 8;
    std::string data;
    for (int sample : samples)
        data += littleEndian(std::uint32_t(sample), bytesPerSample);
    const std::string format = littleEndian(1, 2) + littleEndian(std::uint32_t(channels), 2)
        + littleEndian(std::uint32_t(rate), 4)
        + littleEndian(std::uint32_t(rate * channels * bytesPerSample), 4)
        + littleEndian(std::uint32_t(channels * bytesPerSample), 2)
        + littleEndian(std::uint32_t(bits), 2);
    const std::string body = "WAVE" + std::string("fmt ") + littleEndian(16, 4) + format
        + "data" + littleEndian(std::uint32_t(data.size()), 4) + data;
    return "RIFF" + littleEndian(std::uint32_t(body.size()), 4) + body;
}

// A 16-bit mono file at the mixer's rate whose every sample is `value`.
inline std::string constantWave(int frames, int value)
{
    return pcmWave(44100, 1, 16, std::vector<int>(std::size_t(frames), value));
}

} // namespace wavetest
