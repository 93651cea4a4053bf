#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "desktop/settings.h"
#include "page_text/page_text.h"
#include "support/front_end_game.h"

// The story's text handed out: Ctrl+C, every page to the clipboard, the text log.

namespace {

namespace fs = std::filesystem;

// A page with code page 932's extensions and half-width katakana ("～①∑ｶﾅ"), a save point,
// a choice, a page after it.
const std::string story = "\x81\x60\x87\x40\x87\x94\xb6\xc5\r\n"
                          "second line\r\n"
                          ".\r\n"
                          "before the choice\r\n"
                          ".\r\n"
                          ".p 3\r\n"
                          ".s\r\n"
                          "Skip\r\nleft\r\nSkip\r\nright\r\n-\r\n"
                          "after the choice\r\n"
                          ".\r\n";

const QString firstPage = QStringLiteral("～①∑ｶﾅ\nsecond line");

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

struct TextGame : FrontEndWindow {
    explicit TextGame(fs::path log = {})
        : FrontEndWindow(story),
          text(*window, settings, &menu, log.empty() ? fs::path(logs.path().toStdString()) / "g" / "text.log" : log)
    {
        text.setHandOut(false);
        text.setLogging(false);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        load();
    }

    QAction* item(const char* caption)
    {
        for (QAction* action : menu.actions())
            if (action->text() == QString::fromUtf8(caption))
                return action;
        return nullptr;
    }
    void loadSlot3()
    {
        writeGameFile(folder.path(), "save3.dat", " 3 \r\n");
        window->runHandler("load", [this] { window->load3_Click(); });
    }
    std::string log()
    {
        std::ifstream in(text.logFile(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    QTemporaryDir logs;
    desktop::Settings settings;
    QMenu menu;
    page_text::PageText text;
};

TEST(PageText, CopyPutsThePageOrTheChoiceOnTheClipboardAsShown)
{
    TextGame g;
    QAction* copy = g.item("コピー");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->shortcut(), QKeySequence(QKeySequence::Copy));

    // On the title nothing is shown: the clipboard keeps what it had.
    copy->trigger();
    EXPECT_EQ(clipboardText(), QStringLiteral("before"));

    g.newGame();
    copy->trigger();
    // Decoded as the page is, lines as shown, no line end after the last.
    EXPECT_EQ(clipboardText(), firstPage);
    EXPECT_EQ(g->ui.Label1->caption(), QStringLiteral("～①∑ｶﾅ\r\nsecond line\r\n"));

    g.click();
    g.click();
    ASSERT_FALSE(g->ui.imgSel[0]->isHidden());
    copy->trigger();
    EXPECT_EQ(clipboardText(), QStringLiteral("left\nright"));

    g.answer(1);
    copy->trigger();
    EXPECT_EQ(clipboardText(), QStringLiteral("after the choice"));
}

TEST(PageText, HandOutPutsEachPageAndChoiceOnTheClipboardWhileOnAndNotSkipping)
{
    TextGame g;
    QAction* handOut = g.item("クリップボードへ送る");
    ASSERT_NE(handOut, nullptr);
    EXPECT_FALSE(handOut->isChecked());

    // Off: the pages leave the clipboard alone.
    g.newGame();
    EXPECT_EQ(clipboardText(), QStringLiteral("before"));

    handOut->trigger();
    EXPECT_TRUE(handOut->isChecked());
    EXPECT_TRUE(desktop::Settings().handOutText());
    g.click();
    EXPECT_EQ(clipboardText(), QStringLiteral("before the choice"));
    g.click();
    EXPECT_EQ(clipboardText(), QStringLiteral("left\nright"));

    // A page a skip passes over is not handed out.
    g->storyWatch.muteReadOn(true);
    g.answer(0);
    EXPECT_EQ(g.message(), "after the choice\r\n");
    EXPECT_EQ(clipboardText(), QStringLiteral("left\nright"));
    g->storyWatch.muteReadOn(false);

    handOut->trigger();
    EXPECT_FALSE(desktop::Settings().handOutText());
    g.newGame();
    EXPECT_EQ(clipboardText(), QStringLiteral("left\nright"));
}

TEST(PageText, TheLogHoldsEachStoryPageAndAnswerAndALoadBeginsAStory)
{
    TextGame g;
    g.item("テキストを記録する")->trigger();
    EXPECT_TRUE(desktop::Settings().logText());
    g.newGame();
    g.click();
    g.click();
    g.answer(1);
    g.loadSlot3();
    // The load shows the choice's answers without their pictures.
    ASSERT_FALSE(g->ui.lblSel[0]->isHidden());
    g.text.copy();
    EXPECT_EQ(clipboardText(), QStringLiteral("left\nright"));
    g.answer(0);

    const std::string rule = "――――――――――――――――\n\n";
    EXPECT_EQ(g.log(), rule + "～①∑ｶﾅ\nsecond line\n\n"
                              "before the choice\n\n"
                              "→ right\n\n"
                              "after the choice\n\n" +
                           rule + "→ left\n\n" + "after the choice\n\n");

    // Off: nothing more is written, and the game's own records are as without the log.
    g.item("テキストを記録する")->trigger();
    const std::string before = g.log();
    g.newGame();
    EXPECT_EQ(g.log(), before);
    EXPECT_FALSE(fs::exists(fs::path(g.folder.path().toStdString()) / "text.log"));
}

TEST(PageText, ALogThatCannotBeWrittenIsReportedOnceAndTheGameGoesOn)
{
    QTemporaryDir place;
    // The log's folder is a file.
    const fs::path blocker = fs::path(place.path().toStdString()) / "blocked";
    std::ofstream(blocker) << "x";
    TextGame g(blocker / "text.log");
    g.text.setLogging(true);

    testing::internal::CaptureStderr();
    g.newGame();
    g.click();
    g.click();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(g->ui.imgSel[0]->isHidden());
    EXPECT_FALSE(g.host.programEnded());
    EXPECT_TRUE(g.host.boxes.empty());
    EXPECT_NE(errors.find((blocker / "text.log").string()), std::string::npos) << errors;
    EXPECT_EQ(errors.find("vnplayer:"), errors.rfind("vnplayer:")) << errors;
}

} // namespace
