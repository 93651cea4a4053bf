/*
 * Tests the picture gallery end to end. The Gallery fixture writes a cgmode.dat record list plus a
 * flat-coloured thumbnail and full picture for each seen number and opens the title screen, so the
 * startup reads those files. Tests then drive the click and move handlers and check the page
 * caption, cell colours and EngineState flags. Page cells form a 4×4 grid of 160×120 thumbnails;
 * each page starts at cgPageFirst and holds 16 consecutive numbers.
 */
#include <gtest/gtest.h>

#include "support/front_end_game.h"

namespace {

// Label1 shows this text when the gallery is opened while it is still locked.
const char* const locked = "ゲームをクリアーしてください。";

// A gallery of `count` records in which the given pictures are seen; every thumbnail and
// picture is a flat colour of its own.
struct Gallery : FrontEndWindow {
    // The default flags hold a count of 4 with the first flag at 1, which is what opens the
    // gallery; LockedUntilTheFirstFlagIsSet uses a 0 there instead.
    Gallery(int count, std::initializer_list<int> seen, const char* flags = "4\r\n1\r\n0\r\n0\r\n0\r\n")
        : FrontEndWindow("x\r\n", flags)
    {
        // For example, count 3 with seen {2} gives "3\r\n#FALSE#\r\n#TRUE#\r\n#FALSE#\r\n": the
        // count line, then one flag line per number from 1.
        std::string records = std::to_string(count) + "\r\n";
        for (int i = 1; i <= count; ++i)
            records += std::find(seen.begin(), seen.end(), i) != seen.end() ? "#TRUE#\r\n"
                                                                             : "#FALSE#\r\n";
        writeGameFile(folder.path(), "cgmode.dat", records);
        // Only seen numbers get picture files of their own; every other cell and viewer must show
        // the nothing.jpg placeholders written below.
        for (int n : seen) {
            writeFlatPicture(folder.path(), thumbnail(n), QSize(160, 120));
            writeFlatPicture(folder.path(), picture(n), QSize(640, 480));
        }
        writeFlatPicture(folder.path(), "data/smallsize/nothing.jpg", QSize(160, 120));
        writeFlatPicture(folder.path(), "data/nothing.jpg", QSize(640, 480));
        // Starts only after the files exist, because the startup reads the records.
        startAndOpen();
    }
    static std::string thumbnail(int n)
    {
        char name[40];
        // %03d pads to three digits, so 7 gives data/smallsize/007.jpg; 1000 would need four.
        std::snprintf(name, sizeof name, "data/smallsize/%03d.jpg", n);
        return name;
    }
    static std::string picture(int n)
    {
        char name[40];
        std::snprintf(name, sizeof name, "data/%03d.jpg", n);
        return name;
    }
    void open() { run("CGImage_Click", &MainWindow::CGImage_Click); }
    void next() { run("CGGo_Click", &MainWindow::CGGo_Click); }
    void previous() { run("CGBack_Click", &MainWindow::CGBack_Click); }
    void back() { run("SystemBack_Click", &MainWindow::SystemBack_Click); }
    void pointAt(double x, double y)
    {
        window->runHandler("move", [&] { window->Picture1_MouseMove({}, {}, QPointF(x, y)); });
    }
    void clickStage() { run("Picture1_Click", &MainWindow::Picture1_Click); }
    QColor cell(int i) const
    {
        // Samples the centre of cell i: column i%4, row i/4, so i=6 is (400, 180).
        return window->ui.Picture1->canvas().pixelColor(160 * (i % 4) + 80, 120 * (i / 4) + 60);
    }
    QString caption() const { return window->ui.Label2->caption(); }
};

TEST(CGGallery, LockedUntilTheFirstFlagIsSet)
{
    Gallery g(16, {}, "4\r\n0\r\n1\r\n1\r\n1\r\n");
    g.open();
    EXPECT_EQ(g->ui.Label1->caption(), QString::fromUtf8(locked));
    EXPECT_TRUE(g->state.titleMode);
    EXPECT_FALSE(g->state.cgGalleryMode);
}

TEST(CGGallery, OpensOnTheFirstPageWithSeenAndUnseenCells)
{
    // Cell indices start at 0, so cell(6) is number 7 and cell(15) is number 16.
    Gallery g(120, {1, 7, 16});
    g.open();
    ASSERT_FALSE(g.host.programEnded());
    EXPECT_TRUE(g->state.cgGalleryMode);
    EXPECT_EQ(g.caption(), QStringLiteral("1枚目"));
    EXPECT_FALSE(g->ui.Shape1->isHidden());
    EXPECT_FALSE(g->ui.SystemBack->isHidden());
    EXPECT_EQ(g.cell(0), frontEndColour(Gallery::thumbnail(1)));
    EXPECT_EQ(g.cell(6), frontEndColour(Gallery::thumbnail(7)));
    EXPECT_EQ(g.cell(15), frontEndColour(Gallery::thumbnail(16)));
    EXPECT_EQ(g.cell(1), frontEndColour("data/smallsize/nothing.jpg"));
}

TEST(CGGallery, ThumbnailNames)
{
    EXPECT_EQ(MainWindow::ThumbnailFileName(7), "\\data\\smallsize\\007.jpg");
    EXPECT_EQ(MainWindow::ThumbnailFileName(42), "\\data\\smallsize\\042.jpg");
    EXPECT_EQ(MainWindow::ThumbnailFileName(120), "\\data\\smallsize\\120.jpg");
}

TEST(CGGallery, PagesAreBoundedByTheCount)
{
    struct Case {
        int count;
        std::vector<const char*> nextCaptions; // after each Next
    };
    // Next adds 16 to the first number only while the result stays within the count: 16 never
    // leaves 1, 17 reaches 17 once, and 120 stops at 113 because 129 > 120.
    const Case cases[] = {
        {16, {"1枚目"}},
        {17, {"17枚目", "17枚目"}},
        {120, {"17枚目", "33枚目", "49枚目", "65枚目", "81枚目", "97枚目", "113枚目", "113枚目"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Gallery g(c.count, {});
        g.open();
        for (const char* caption : c.nextCaptions) {
            g.next();
            EXPECT_EQ(g.caption(), QString::fromUtf8(caption));
        }
        ASSERT_FALSE(g.host.programEnded());
    }
    Gallery g(40, {});
    g.open();
    g.previous();
    EXPECT_EQ(g.caption(), QStringLiteral("1枚目"));
    g.next();
    g.previous();
    EXPECT_EQ(g.caption(), QStringLiteral("1枚目"));
    EXPECT_EQ(g->state.cgPageFirst, 1);
}

TEST(CGGallery, ViewerAndBack)
{
    Gallery g(40, {5, 17, 31});
    g.open();
    // (160, 120) is column 1, row 1: picture 6, not seen.
    g.pointAt(160, 120);
    // The frame snaps to the top-left corner of the cell under the pointer.
    EXPECT_EQ(g->ui.Shape1->pos(), QPoint(160, 120));
    g.clickStage();
    EXPECT_TRUE(g->state.cgViewing);
    EXPECT_TRUE(g->ui.Shape1->isHidden());
    // An unseen number still opens the viewer and sets cgIndex, but it shows the placeholder.
    EXPECT_EQ(g.stageColour(), frontEndColour("data/nothing.jpg"));
    EXPECT_EQ(g->state.cgIndex, 6);
    // Page turns and further clicks are ignored in the viewer; moves only record.
    g.next();
    EXPECT_EQ(g.caption(), QStringLiteral("1枚目"));
    g.pointAt(10, 10);
    EXPECT_EQ(g->ui.Shape1->pos(), QPoint(160, 120));
    g.clickStage();
    EXPECT_EQ(g->state.cgIndex, 6);

    // Back: the same page with the frame; a second Back: the title.
    g.back();
    EXPECT_FALSE(g->state.cgViewing);
    EXPECT_FALSE(g->ui.Shape1->isHidden());
    EXPECT_TRUE(g->state.cgGalleryMode);

    // On the page of 17, column 2, row 3 is picture 31, seen.
    g.next();
    // 330.5/160 is column 2 and 470/120 is row 3, so cell 2+3·4=14 and number 17+14=31.
    g.pointAt(330.5, 470);
    g.clickStage();
    EXPECT_EQ(g->state.cgIndex, 31);
    EXPECT_EQ(g.stageColour(), frontEndColour(Gallery::picture(31)));
    g.back();
    EXPECT_EQ(g.caption(), QStringLiteral("17枚目"));
    EXPECT_EQ(g.cell(0), frontEndColour(Gallery::thumbnail(17)));
    g.back();
    EXPECT_TRUE(g->state.titleMode);
    EXPECT_FALSE(g->state.cgGalleryMode);
    EXPECT_FALSE(g.host.programEnded());
}

TEST(CGGallery, PointerPositions)
{
    struct Case {
        double x, y;
        QPoint frame;
        int mouseX, mouseY;
    };
    // The frame is the floor of x/160 and y/120 times the cell size, so -10 falls in row -1 at
    // -120. mouseX and mouseY round to the nearest integer, halves to even: 2.5→2, 3.5→4.
    const Case cases[] = {
        {0, 0, {0, 0}, 0, 0},
        {639, 479, {480, 360}, 639, 479},
        {160, 120, {160, 120}, 160, 120},
        {2.5, 3.5, {0, 0}, 2, 4},
        {700, -10, {640, -120}, 700, -10},
        // A drag far past the stage: the 16-bit fields are held at their ends.
        {40000, -1e9, {40000, -120 * 32768}, 32767, -32768},
    };
    Gallery g(16, {});
    g.open();
    for (const Case& c : cases) {
        g.pointAt(c.x, c.y);
        EXPECT_EQ(g->ui.Shape1->pos(), c.frame) << c.x << "," << c.y;
        EXPECT_EQ(g->state.mouseX, c.mouseX);
        EXPECT_EQ(g->state.mouseY, c.mouseY);
    }
    // A pointer past the edge: the click finds no cell.
    g.clickStage();
    EXPECT_FALSE(g->state.cgViewing);
}

// Before any move the pointer is taken as (0, 0), which is cell 0.
TEST(CGGallery, AClickBeforeAnyMoveOpensTheTopLeftCell)
{
    Gallery g(16, {1});
    g.open();
    g.clickStage();
    EXPECT_EQ(g->state.cgIndex, 1);
    EXPECT_EQ(g.stageColour(), frontEndColour(Gallery::picture(1)));
}

TEST(CGGallery, CellsPast999ShowThePlaceholder)
{
    Gallery g(999, {});
    g.open();
    g->state.cgPageFirst = 993;
    g->state.cgSeen[999] = true;
    writeFlatPicture(g.folder.path(), Gallery::thumbnail(999), QSize(160, 120));
    g.next(); // 993 + 16 > 999: nothing
    // Redraws page 993, whose cells run from 993 to 1008. Cell 6 is 999, and cell 7 (1000) and
    // later cells fall past 999.
    g->runHandler("draw", [&] { g->DrawCGPage(true); });
    ASSERT_FALSE(g.host.programEnded());
    EXPECT_EQ(g.cell(6), frontEndColour(Gallery::thumbnail(999)));
    EXPECT_EQ(g.cell(7), frontEndColour("data/smallsize/nothing.jpg"));
    g.pointAt(500, 130); // column 3, row 1: number 1000
    g.clickStage();
    EXPECT_EQ(g.stageColour(), frontEndColour("data/nothing.jpg"));
}

} // namespace
