#pragma once

#include "platform/files/file_fixture.h"
#include "platform/files/game_folder.h"
#include "platform/mci/mci_service.h"
#include "platform/mci/midi_bytes.h"
#include "platform/sound/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace mcitest {

// A game folder whose own name holds a blank, the way a user's folder may, with a mixer
// driven by hand and the MCI service over both.
class MciFixture : public testing::Test {
protected:
    explicit MciFixture(platform::SequencerSettings settings = {})
        : mci(folder, mixer, std::move(settings))
    {
    }

    // The path the game would send: its folder, "\" and a Windows-style name.
    std::string gamePath(const std::string& relative) const
    {
        return folder.root().native() + "\\" + relative;
    }

    std::string openCommand(const std::string& relative, const std::string& alias) const
    {
        return "open \"" + gamePath(relative) + "\" alias " + alias;
    }

    // Renders one 1024-frame buffer and returns the loudest sample in it.
    float renderBuffer()
    {
        buffer.assign(2 * 1024, 1.0f);
        mixer.render(buffer.data(), 1024);
        float peak = 0;
        for (float sample : buffer)
            peak = std::max(peak, std::abs(sample));
        return peak;
    }

    filetest::TempFolder temp;
    platform::GameFolder folder{temp.at("my game")};
    platform::Mixer mixer;
    platform::MciService mci;
    std::vector<float> buffer;

    void SetUp() override
    {
        temp.makeFile("my game/Midi/One.mid", miditest::pianoPiece(2));   // 1000 ms
        temp.makeFile("my game/Midi/Three.mid", miditest::pianoPiece(3)); // 1500 ms
    }
};

// An error reply: text, and never something a caller could take for a mode or a number.
inline void expectErrorReply(const std::string& reply)
{
    EXPECT_EQ(reply.rfind("error: ", 0), 0u) << reply;
    EXPECT_NE(reply, "stopped");
    EXPECT_FALSE(!reply.empty() && std::all_of(reply.begin(), reply.end(), ::isdigit)) << reply;
}

} // namespace mcitest
