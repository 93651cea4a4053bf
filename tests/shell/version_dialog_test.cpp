/*
 * Checks the version dialog that VerData_Click opens: a non-modal child of the main window with
 * fixed size, texts and a default OK button. A second choice must bring the same dialog forward
 * rather than make another. OK, Enter or Esc must destroy it, so that the next choice creates a
 * new one. openDialog runs the handler and then finds the dialog among the window's children.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/version_dialog.h"
#include "support/test_window.h"

namespace {

// Returns the first VersionDialog child, or null when the handler made none.
VersionDialog* openDialog(MainWindow& window)
{
    window.runHandler("VerData_Click", [&] { window.VerData_Click(); });
    return window.findChild<VersionDialog*>();
}

TEST(VersionDialog, ShowsTheVersionWithoutBlockingTheWindow)
{
    TestWindow w;
    w->show();
    VersionDialog* dialog = openDialog(*w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_EQ(dialog->size(), QSize(382, 275));
    EXPECT_EQ(dialog->lblVersion->text(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ 1.0.37"));
    EXPECT_EQ(dialog->findChild<QLabel*>("lblTitle")->text(),
              QStringLiteral("ｱﾌﾟﾘｹｰｼｮﾝ ﾀｲﾄﾙ：コハクノモリアカデミー"));
    EXPECT_TRUE(dialog->findChild<QLabel*>("lblDisclaimer")
                    ->text()
                    .endsWith(QStringLiteral("サポートは上記のホームページにて行います。")));
    auto* ok = dialog->findChild<QPushButton*>("cmdOK");
    EXPECT_EQ(ok->geometry(), QRect(283, 216, 92, 23));
    EXPECT_TRUE(ok->isDefault());

    // A second choice brings the same dialog forward.
    EXPECT_EQ(openDialog(*w), dialog);
    // Only one dialog child may exist after the second choice.
    EXPECT_EQ(w->findChildren<VersionDialog*>().size(), 1);
}

TEST(VersionDialog, OkEnterAndEscUnloadIt)
{
    for (const char* how : {"OK", "Enter", "Esc"}) {
        SCOPED_TRACE(how);
        TestWindow w;
        w->show();
        VersionDialog* dialog = openDialog(*w);
        // The QPointer turns null when the dialog object is deleted, so the test can see its
        // destruction without a dangling pointer.
        QPointer<VersionDialog> watch(dialog);
        if (std::string(how) == "OK")
            QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        else
            QTest::keyClick(dialog, std::string(how) == "Enter" ? Qt::Key_Return : Qt::Key_Escape);
        // Deletions posted with deleteLater run only when deferred-delete events are processed, so
        // they are flushed before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(watch.isNull());
        // The next choice makes it anew.
        VersionDialog* again = openDialog(*w);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(again->isVisible());
    }
}

} // namespace
