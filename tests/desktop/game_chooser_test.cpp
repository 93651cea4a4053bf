#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <QSettings>

#include <deque>
#include <fstream>
#include <functional>

#include "desktop/game_chooser.h"
#include "desktop/settings.h"
#include "platform/files/cp932.h"
#include "support/game_files.h"
#include "support/japanese_locale.h"

// The game folder when none is named: the program's own, the last one played, or the
// chooser, which asks again until a folder with a game is chosen.

namespace fs = std::filesystem;

namespace {

// Answers the modal windows as they come up: each answer is given the window on top.
class Answers {
public:
    using Answer = std::function<void(QWidget*)>;

    explicit Answers(std::deque<Answer> answers) : pending(std::move(answers))
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == last)
                return;
            last = modal;
            ++shown;
            if (pending.empty()) {
                modal->close(); // not expected: close it, so the test ends
                ++unexpected;
                return;
            }
            Answer answer = std::move(pending.front());
            pending.pop_front();
            answer(modal);
        });
        timer.start();
    }

    int shown = 0;
    int unexpected = 0;
    std::deque<Answer> pending;

private:
    QTimer timer;
    QWidget* last = nullptr;
};

Answers::Answer choose(const QString& folder)
{
    return [folder](QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(chooser, nullptr);
        chooser->setDirectory(folder);
        chooser->selectFile(folder);
        QMetaObject::invokeMethod(chooser, "accept");
    };
}

Answers::Answer cancel()
{
    return [](QWidget* modal) {
        ASSERT_NE(qobject_cast<QFileDialog*>(modal), nullptr);
        static_cast<QDialog*>(modal)->reject();
    };
}

Answers::Answer acknowledge(QString* text)
{
    return [text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        *text = box->text();
        box->accept();
    };
}

struct Folders {
    QTemporaryDir program, game, empty;
    Folders() { writeGameFile(game.path(), "DATAFILE", "x\r\n.\r\n"); }
    fs::path at(const QTemporaryDir& dir) const { return dir.path().toStdString(); }
};

TEST(GameChooser, WithoutAGameAtHandTheChooserAsksUntilOneIsChosen)
{
    Folders f;
    desktop::Settings settings;
    settings.setLastGame({});
    QString message;
    Answers answers({choose(f.empty.path()), acknowledge(&message), choose(f.game.path())});
    const auto played = desktop::gameFolderToPlay(f.at(f.program), settings, false);
    ASSERT_TRUE(played);
    EXPECT_EQ(fs::canonical(*played), fs::canonical(f.at(f.game)));
    EXPECT_EQ(answers.shown, 3);
    EXPECT_TRUE(message.contains("datafile"));
    EXPECT_TRUE(message.contains(f.empty.path()));
    EXPECT_EQ(fs::canonical(settings.lastGame()), fs::canonical(f.at(f.game)));

    {
        // The next time the remembered game opens without a question.
        Answers none({});
        EXPECT_TRUE(desktop::gameFolderToPlay(f.at(f.program), settings, false));
        QCoreApplication::processEvents();
        EXPECT_EQ(none.shown, 0);
    }
    // Unless --choose asks for the chooser; cancelling it plays nothing.
    Answers cancelled({cancel()});
    EXPECT_FALSE(desktop::gameFolderToPlay(f.at(f.program), settings, true));
    EXPECT_EQ(cancelled.shown, 1);
}

TEST(GameChooser, TheProgramsOwnFolderAndAVanishedLastGame)
{
    Folders f;
    desktop::Settings settings;
    settings.setLastGame(f.at(f.empty) / "gone");
    {
        // A folder that holds the game beside the program opens at once.
        Answers none({});
        EXPECT_EQ(desktop::gameFolderToPlay(f.at(f.game), settings, false), f.at(f.game));
        EXPECT_EQ(none.shown, 0);
    }
    // A remembered game that has been moved away: the chooser, no error box.
    settings.setLastGame(f.at(f.empty) / "gone");
    Answers cancelled({cancel()});
    EXPECT_FALSE(desktop::gameFolderToPlay(f.at(f.program), settings, false));
    EXPECT_EQ(cancelled.shown, 1);
    EXPECT_EQ(cancelled.unexpected, 0);
}

TEST(GameChooser, AFolderOnTheCommandLineThatCannotBePlayedIsNamed)
{
    QTemporaryDir dir;
    writeGameFile(dir.path(), "file", "x");
    const fs::path root = dir.path().toStdString();
    EXPECT_FALSE(desktop::unusableFolder(root));
    const auto missing = desktop::unusableFolder(root / "missing");
    ASSERT_TRUE(missing);
    EXPECT_NE(missing->find("missing"), std::string::npos);
    const auto file = desktop::unusableFolder(root / "file");
    ASSERT_TRUE(file);
    EXPECT_NE(file->find("file"), std::string::npos);
}

TEST(GameChooser, InTheUsersLanguage)
{
    JapaneseLocale japanese;
    Folders f;
    desktop::Settings settings;
    QString title;
    QStringList labels;
    Answers answers({[&](QWidget* modal) {
        title = modal->windowTitle();
        for (const QLabel* label : modal->findChildren<QLabel*>())
            labels << label->text();
        static_cast<QDialog*>(modal)->reject();
    }});
    EXPECT_FALSE(desktop::gameFolderToPlay(f.at(f.program), settings, true));
    EXPECT_EQ(title, QStringLiteral("ゲームフォルダーを選んでください"));
    // Qt's own texts of the chooser are Japanese too (its field for a typed path included).
    EXPECT_TRUE(labels.join(' ').contains(QStringLiteral("ディレクトリ"))) << labels.join(' ').toStdString();
}

// A folder copied from a Windows disc with its name in raw code page 932 bytes: Qt's
// listing leaves it out and its own check calls it missing, so it is typed as it reads.
// It is found, played and remembered byte for byte, and opens without a question the next
// time.
TEST(GameChooser, AFolderNamedInCodePage932IsChosenByItsNameAndRemembered)
{
    Folders f;
    const fs::path parent = f.at(f.empty);
    const fs::path raw = parent / platform::toCp932("ゲーム");
    fs::create_directories(raw);
    std::ofstream(raw / "datafile") << "x\r\n.\r\n";
    desktop::Settings settings;
    settings.setLastGame({});
    bool chooseButtonOn = false;
    Answers answers({[&](QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(chooser, nullptr);
        chooser->setDirectory(f.empty.path());
        auto* typed = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(typed, nullptr);
        typed->setFocus();
        typed->setText(QStringLiteral("ゲーム")); // typed (QTest types ASCII only)
        QCoreApplication::processEvents();
        const auto* buttons = chooser->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(buttons, nullptr);
        chooseButtonOn = buttons->button(QDialogButtonBox::Open)->isEnabled();
        QTest::keyClick(typed, Qt::Key_Return);
        // Had Return done nothing, the chooser would still be up: take it down.
        if (chooser->isVisible())
            chooser->reject();
    }});
    const auto played = desktop::gameFolderToPlay(f.at(f.program), settings, false);
    EXPECT_TRUE(chooseButtonOn);
    ASSERT_TRUE(played);
    EXPECT_EQ(played->native(), raw.native());
    EXPECT_EQ(answers.shown, 1);
    EXPECT_EQ(answers.unexpected, 0);

    desktop::Settings again;
    EXPECT_EQ(again.lastGame().native(), raw.native());
    Answers none({});
    EXPECT_EQ(desktop::gameFolderToPlay(f.at(f.program), again, false), raw);
    QCoreApplication::processEvents();
    EXPECT_EQ(none.shown, 0);
    fs::remove_all(raw); // Qt cannot remove a name that is not UTF-8
}

struct TypedPath {
    const char* what;
    QString typed;      // relative to the temporary folder
    std::string onDisk; // what it finds there; empty for nothing
};

TEST(GameChooser, ATypedPathFindsEachNameAsItReads)
{
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    const std::string game = platform::toCp932("ゲーム");
    const std::string voiced = platform::toCp932("ガイド"); // a voiced sound mark in it
    for (const std::string& folder : {game + "/data", voiced, std::string("plain/データ")})
        fs::create_directories(root / folder);
    const TypedPath cases[] = {
        {"a UTF-8 path as it is", QStringLiteral("plain/データ"), "plain/データ"},
        {"a code page 932 name", QStringLiteral("ゲーム"), game},
        {"a folder inside one", QStringLiteral("ゲーム/data"), game + "/data"},
        {"a name typed decomposed", QStringLiteral("カ\u3099イト\u3099"), voiced},
        {"a name that reads as nothing there", QStringLiteral("ゲー"), ""},
        {"a folder inside one that is not there", QStringLiteral("ゲーム/midi"), ""},
    };
    for (const TypedPath& c : cases) {
        SCOPED_TRACE(c.what);
        const auto found = desktop::folderOnDisk(dir.path() + "/" + c.typed);
        if (c.onDisk.empty()) {
            EXPECT_FALSE(found) << found->native();
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found->native(), (root / c.onDisk).native());
    }
    fs::remove_all(root); // Qt cannot remove names that are not UTF-8
}

// The last game's path is kept byte for byte; a configuration an earlier version of the
// player wrote (the text alone) still opens its game, and one it wrote after this version
// (another game as text) wins over the bytes left from before.
TEST(LastGame, IsKeptByteForByteAndReadsEarlierConfigurations)
{
    desktop::Settings settings;
    for (const std::string& path :
         {std::string("/media/cdrom/") + platform::toCp932("ゲーム"),
          std::string("/home/ゆう/game"), std::string("/tmp/a b%20c/\xff\x80/new\nline"),
          std::string()}) {
        SCOPED_TRACE(path);
        settings.setLastGame(path);
        EXPECT_EQ(desktop::Settings().lastGame().native(), path);
    }
    QSettings store(QStringLiteral("vnplayer"), QStringLiteral("vnplayer"));
    settings.setLastGame("/home/ゆう/game");
    EXPECT_EQ(store.value(QStringLiteral("game/lastFolder")).toString(),
              QStringLiteral("/home/ゆう/game"));
    store.remove(QStringLiteral("game/lastFolderBytes"));
    store.sync();
    EXPECT_EQ(desktop::Settings().lastGame(), "/home/ゆう/game");

    settings.setLastGame(std::string("/media/") + platform::toCp932("ゲーム"));
    store.setValue(QStringLiteral("game/lastFolder"), QStringLiteral("/opt/other"));
    store.sync();
    EXPECT_EQ(desktop::Settings().lastGame(), "/opt/other");
    settings.setLastGame({});
}

} // namespace
