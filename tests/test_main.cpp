#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The widgets need an application object before any test creates them. The player's own
// settings and data go to the user's XDG folders: the tests get folders of their own.
int main(int argc, char** argv)
{
    QTemporaryDir home;
    // Offscreen, on a screen large enough for the window at every zoom.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        QFile config(home.path() + "/screens.json");
        config.open(QIODevice::WriteOnly);
        config.write(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 2880,
                         "height": 2560, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        config.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toUtf8());
    }
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, (home.path() + "/" + variable).toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
