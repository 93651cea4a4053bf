#pragma once

#include "platform/files/file_fixture.h"
#include "platform/files/game_folder.h"
#include "platform/mci/mci_service.h"
#include "platform/media/movie_device.h"
#include "platform/media/movie_timing.h"
#include "platform/media/multimedia_control.h"
#include "platform/sound/mixer.h"
#include "platform/ui/widgets.h"

#include <QColor>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace movietest {

// The committed fixtures (see tests/fixtures/movies/make_fixtures.sh): 64 x 48 at 25
// pictures a second, 0.2 s each of red, green and blue; tone.mpg has a mono 440 Hz tone.
inline std::filesystem::path fixture(const std::string& name)
{
    return std::filesystem::path(VNPLAYER_SOURCE_DIR) / "tests/fixtures/movies" / name;
}

inline std::string fixtureBytes(const std::string& name)
{
    std::ifstream in(fixture(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Media times (seconds) well inside each colour's run of pictures, and past the end.
constexpr double redTime = 0.1;
constexpr double greenTime = 0.3;
constexpr double blueTime = 0.5;
constexpr double afterEnd = 0.8;

// The colour a pixel shows: one of the movie's three, the stage's own, or something else.
inline std::string shadeOf(const QColor& c)
{
    const auto near = [&](int r, int g, int b) {
        return std::abs(c.red() - r) < 60 && std::abs(c.green() - g) < 60
            && std::abs(c.blue() - b) < 60;
    };
    if (near(255, 0, 0))
        return "red";
    if (near(0, 255, 0))
        return "green";
    if (near(0, 0, 255))
        return "blue";
    if (near(200, 170, 120))
        return "stage";
    return "other";
}

// A wall clock that moves only when the test says. Shared with the decoding thread.
class ManualClock {
public:
    double now() const { return seconds.load(); }
    void advance(double by) { seconds.store(seconds.load() + by); }

private:
    std::atomic<double> seconds{1000.0};
};

inline platform::MovieTiming manualTiming(const std::shared_ptr<ManualClock>& clock,
                                          bool followSound)
{
    return {[clock] { return clock->now(); }, followSound};
}

// Waits (processing events, so queued pictures arrive) until `condition` holds or a
// generous time has passed; returns whether it held.
inline bool eventually(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 10000);
}

// A game folder holding the fixtures under "Avi", a mixer rendered by hand, the MCI
// service, and a 640 x 480 stage whose own picture is a plain colour the movie never has.
class MovieFixture : public testing::Test {
protected:
    MovieFixture() : stage(nullptr, QRect(0, 0, 644, 484), StageBox::Border::Sunken, false)
    {
        for (const char* name : {"tone.mpg", "silent.mpg"})
            temp.makeFile(std::string("my game/Avi/") + name, fixtureBytes(name));
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(QColor(200, 170, 120));
        stage.setPicture(picture);
        stage.show();
    }

    // Devices are closed before the clock, the stage and the mixer go.
    ~MovieFixture() override { mci.send("close all"); }

    using StageBox = platform::ui::PictureBox;

    // The path the game sends: its folder, "\" and a Windows-style name.
    std::string gamePath(const std::string& relative) const
    {
        return folder.root().native() + "\\" + relative;
    }

    // The stage's shade at its four corners and its centre, or "mixed" when they differ.
    std::string stageShade() const
    {
        const QImage shown = stage.client()->grab().toImage();
        const QPoint points[] = {{1, 1}, {638, 1}, {1, 478}, {638, 478}, {320, 240}};
        const std::string first = shadeOf(shown.pixelColor(points[0]));
        for (const QPoint& point : points) {
            if (shadeOf(shown.pixelColor(point)) != first)
                return "mixed";
        }
        return first;
    }

    bool stageShows(const std::string& shade) const
    {
        return eventually([&] { return stageShade() == shade; });
    }

    // Renders `frames` frames of the mixer; keeps the samples.
    void render(int frames)
    {
        std::vector<float> buffer(std::size_t(frames) * 2);
        mixer.render(buffer.data(), frames);
        rendered.insert(rendered.end(), buffer.begin(), buffer.end());
    }

    filetest::TempFolder temp;
    platform::GameFolder folder{temp.at("my game")};
    platform::Mixer mixer;
    platform::MciService mci{folder, mixer, platform::SequencerSettings{.soundfonts = {}}};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    StageBox stage;
    std::vector<float> rendered;
};

} // namespace movietest
