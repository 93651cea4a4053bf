/*
 * Tests the opening, which each timer tick advances one step. The first tick shows a greeting over
 * a notice picture, the next leaves it in place, and the third shows the title text and picture.
 * The fourth reads cgmode.dat, endlist.dat and the music list, then shows and enables the title
 * buttons. Other tests check that each extra's button picture depends on its end flag being
 * exactly 1, and that a bad record file brings up a box naming it and ends the program.
 */
#include <gtest/gtest.h>

#include "platform/ui/design_pictures.h"
#include "support/front_end_game.h"

namespace {

// U+3000, the full-width space the captions are padded with.
const QChar ideographicSpace(0x3000);

TEST(Opening, TickByTick)
{
    FrontEndWindow w;
    w.load();
    w.tick();
    const QString greeting = w->ui.Label1->caption();
    // The greeting runs to 69 characters, ending in 37 full-width spaces and a signature.
    EXPECT_EQ(greeting.size(), 69);
    EXPECT_TRUE(greeting.startsWith(QStringLiteral("どうぞ、心行くまでコハクノモリアカデミーをお楽しみください。")));
    EXPECT_TRUE(greeting.endsWith(QString(37, ideographicSpace) + QStringLiteral("霞亭")));
    EXPECT_EQ(w.stageColour(), frontEndColour("data/お断り.bmp"));

    w.tick();
    EXPECT_EQ(w->ui.Label1->caption(), greeting);

    w.tick();
    // 56 full-width spaces plus the 11-character title make 67 characters.
    EXPECT_EQ(w->ui.Label1->caption(),
              QString(56, ideographicSpace) + QStringLiteral("コハクノモリアカデミー"));
    EXPECT_EQ(w->ui.Label1->caption().size(), 67);
    EXPECT_EQ(w.stageColour(), frontEndColour("data/題名.jpg"));
    EXPECT_TRUE(w->ui.NewGameImage->isHidden());

    // The fourth tick reads the records and opens the menu, yet the system menu stays disabled.
    w.tick();
    ASSERT_FALSE(w.host.programEnded());
    EXPECT_FALSE(w->state.openingRunning);
    EXPECT_EQ(w->state.replayMarker, 1);
    for (auto* b : {w->ui.NewGameImage, w->ui.LoadGameImage, w->ui.CGImage, w->ui.SceneImage,
                    w->ui.MusicImage, w->ui.AnimeImage, w->ui.EndImage}) {
        EXPECT_FALSE(b->isHidden());
        EXPECT_TRUE(b->isEnabled());
    }
    EXPECT_FALSE(w->ui.SystemMenu->menuAction()->isEnabled());
    // The default records hold three numbers, and cgSeen is indexed from 1.
    EXPECT_EQ(w->state.cgCount, 3);
    EXPECT_TRUE(w->state.cgSeen[2]);
    EXPECT_FALSE(w->state.cgSeen[3]);
    EXPECT_EQ(w->state.endingFlagCount, 4);
    // The shared counter is left by the last reader at its count plus one.
    EXPECT_EQ(w->state.listIndex, 5);
    EXPECT_EQ(w->state.bgmName, platform::toCp932("トキワのテーマ"));
    // The title text stays, and the stage keeps the title picture.
    EXPECT_EQ(w->ui.Label1->caption().size(), 67);
    EXPECT_EQ(w.stageColour(), frontEndColour("data/題名.jpg"));

    // Later ticks do nothing, and the timer rests.
    EXPECT_FALSE(w->ui.Timer2->enabled());
    w.tick();
    w.tick();
    EXPECT_EQ(w->state.listIndex, 5);
}

TEST(Opening, OnlyFlagsOfExactlyOneOpenTheirExtras)
{
    const QImage locked = platform::ui::designPicture("title_locked.bmp");
    const QImage lockedJpeg = platform::ui::designPicture("title_locked.jpg");
    struct Case {
        std::string endList;
        const char* cg;
        const char* scene;
        const char* music;
        const char* anime;
    };
    // A flag of 2 opens nothing, and a count of 0 leaves every extra locked; locked buttons show
    // design pictures, the movie one as a JPEG, and every button stays enabled either way.
    const Case cases[] = {
        {"4\r\n1\r\n0\r\n1\r\n0\r\n", "data/cgagain.bmp", nullptr, "data/music.bmp", nullptr},
        {"4\r\n2\r\n1\r\n0\r\n1\r\n", nullptr, "data/sceneagain.bmp", nullptr, "data/anime.bmp"},
        {"0\r\n", nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endList);
        FrontEndWindow w("x\r\n", c.endList);
        w.startAndOpen();
        ASSERT_FALSE(w.host.programEnded());
        const std::pair<platform::ui::ImageButton*, const char*> buttons[] = {
            {w->ui.CGImage, c.cg}, {w->ui.SceneImage, c.scene},
            {w->ui.MusicImage, c.music}, {w->ui.AnimeImage, c.anime}};
        for (const auto& [button, picture] : buttons) {
            if (picture)
                EXPECT_EQ(FrontEndWindow::shown(button->picture()), frontEndColour(picture));
            else
                EXPECT_EQ(button->picture(), button == w->ui.AnimeImage ? lockedJpeg : locked);
            EXPECT_TRUE(button->isEnabled());
        }
    }
}

TEST(Opening, BadRecordsAreFatalAndNamed)
{
    struct Case {
        const char* file;
        std::string bytes;
    };
    // 1000 records are refused, as are a declared 3 with 2 lines, a flag line that is neither
    // marker, 5 end flags, a flag of 300 and a missing endlist.dat.
    std::string tooMany = "1000\r\n";
    for (int i = 0; i < 1000; ++i)
        tooMany += "#FALSE#\r\n";
    const Case cases[] = {
        {"cgmode.dat", tooMany},
        {"cgmode.dat", "3\r\n#FALSE#\r\n#TRUE#\r\n"},
        {"cgmode.dat", "2\r\n#FALSE#\r\nyes\r\n"},
        {"endlist.dat", "5\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"},
        {"endlist.dat", "4\r\n0\r\n300\r\n0\r\n0\r\n"},
        {"endlist.dat", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.bytes.substr(0, 20));
        FrontEndWindow w;
        // Empty bytes stand for a missing file, so the default one is removed.
        if (c.bytes.empty())
            QFile::remove(w.folder.path() + "/" + c.file);
        else
            writeGameFile(w.folder.path(), c.file, c.bytes);
        w.startAndOpen();
        ASSERT_EQ(w.host.boxes.size(), 1u);
        EXPECT_TRUE(w.host.boxes[0].text.contains(QString::fromUtf8(c.file)))
            << w.host.boxes[0].text.toStdString();
        EXPECT_TRUE(w.host.programEnded());
    }
}

} // namespace
