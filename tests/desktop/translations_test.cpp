#include <QFile>
#include <gtest/gtest.h>

#include "support/japanese_locale.h"
#include "support/scenario_window.h"

// The player's own texts follow the user's language: Japanese under a Japanese locale,
// English otherwise; the game's own captions stay as they are.

namespace {

std::string reportOfAMissingScenario()
{
    ScenarioWindow w("x\r\n");
    QFile::remove(w.folder.path() + "/datafile");
    w.newGame();
    EXPECT_EQ(w.host.boxes.size(), 1u);
    if (w.host.boxes.empty())
        return "";
    EXPECT_EQ(w.host.boxes[0].caption, QStringLiteral("ファイルエラー"));
    return w.host.boxes[0].text.toStdString();
}

TEST(Translations, AMissingScenarioIsReportedInTheUsersLanguage)
{
    EXPECT_EQ(reportOfAMissingScenario().rfind("File not found: \"datafile\"", 0), 0u);
    JapaneseLocale japanese;
    const std::string report = reportOfAMissingScenario();
    EXPECT_EQ(report.rfind("ファイルが見つかりません:「datafile」", 0), 0u) << report;
}

TEST(Translations, NumbersAndRecordsTooInJapanese)
{
    JapaneseLocale japanese;
    ScenarioWindow w(".f 9\r\n");
    w->state.endingFlagCount = 4;
    w.newGame();
    ASSERT_EQ(w.host.boxes.size(), 1u);
    EXPECT_EQ(w.host.boxes[0].text, QStringLiteral("「.f 9」の完了フラグは 1 から 4 でなければなりません"));
}

} // namespace
