#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "desktop/game_chooser.h"
#include "desktop/settings.h"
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
    EXPECT_EQ(fs::canonical(settings.lastGame().toStdString()), fs::canonical(f.at(f.game)));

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
    settings.setLastGame(f.empty.path() + "/gone");
    {
        // A folder that holds the game beside the program opens at once.
        Answers none({});
        EXPECT_EQ(desktop::gameFolderToPlay(f.at(f.game), settings, false), f.at(f.game));
        EXPECT_EQ(none.shown, 0);
    }
    // A remembered game that has been moved away: the chooser, no error box.
    settings.setLastGame(f.empty.path() + "/gone");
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

} // namespace
