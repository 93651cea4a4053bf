// The player: finds the game folder, opens the window on it and runs until the game ends.

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "access/accessibility.h"
#include "access/speech.h"
#include "desktop/command_line.h"
#include "desktop/end_signals.h"
#include "desktop/game_chooser.h"
#include "desktop/record_place.h"
#include "desktop/settings.h"
#include "desktop/soundfont_choice.h"
#include "desktop/translations.h"
#include "levels/sound_levels.h"
#include "platform/library_versions.h"
#include "platform/text.h"
#include "page_text/page_text.h"
#include "platform/ui/host.h"
#include "access/accessible_widgets.h"
#include "read_ahead/read_ahead.h"
#include "reading/reading_aids.h"
#include "rewind/rewind.h"
#include "rewind/slot_details.h"
#include "screenshot/screenshots.h"
#include "shell/main_window.h"
#include "view/player_view.h"

namespace {

std::string versionText()
{
    return std::to_string(VNPLAYER_VERSION_MAJOR) + "." + std::to_string(VNPLAYER_VERSION_MINOR) +
           "." + std::to_string(VNPLAYER_VERSION_REVISION);
}

std::optional<std::filesystem::path> optionalPath(const char* text)
{
    if (!text || !*text)
        return std::nullopt;
    return std::filesystem::path(text);
}

// The soundfonts to try, with a line on the standard error for each chosen one that cannot
// be used.
std::vector<std::filesystem::path> soundfonts(const desktop::CommandLine& line,
                                              const desktop::Settings& settings)
{
    const desktop::SoundfontChoice choice = desktop::chooseSoundfonts(
        {line.soundfont, optionalPath(std::getenv("VNPLAYER_SOUNDFONT")),
         optionalPath(settings.soundfont().toStdString().c_str())});
    for (const std::string& warning : choice.warnings)
        std::fprintf(stderr, "vnplayer: %s\n", warning.c_str());
    return choice.candidates;
}

// The folder the program lies in, with the bytes of its name as they are (Qt's own answer
// is text, which cannot hold a name that is not UTF-8).
std::filesystem::path programFolder()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return QCoreApplication::applicationDirPath().toStdString();
    return program.parent_path();
}

// What the player does without a window: the help, the version, a bad command line.
int answerWithoutWindow(const desktop::CommandLine& line)
{
    if (line.action == desktop::CommandLine::Action::Help) {
        std::fputs(desktop::usageText().c_str(), stdout);
        return 0;
    }
    if (line.action == desktop::CommandLine::Action::Error) {
        std::fprintf(stderr, "vnplayer: %s\n\n%s", line.error.c_str(), desktop::usageText().c_str());
        return 2;
    }
    desktop::Settings settings;
    const std::vector<std::filesystem::path> music = soundfonts(line, settings);
    const auto usable = std::find_if(music.begin(), music.end(), desktop::isSoundfont);
    std::printf("vnplayer %s\n", versionText().c_str());
    for (const auto& [library, version] : platform::libraryVersions())
        std::printf("%s %s\n", library.c_str(), version.c_str());
    std::printf("%s\n",
                usable == music.end()
                    ? platform::text(QT_TRANSLATE_NOOP("vnplayer", "soundfont: none (the music is silent)")).c_str()
                    : platform::text(QT_TRANSLATE_NOOP("vnplayer", "soundfont: %1"), {usable->string()}).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // A first look tells whether a window is wanted; the arguments are read again once the
    // user's language is known, so that what is said about them is in it.
    if (desktop::parseCommandLine(arguments).action != desktop::CommandLine::Action::Play) {
        QCoreApplication core(argc, argv);
        desktop::installTranslations(core);
        return answerWithoutWindow(desktop::parseCommandLine(arguments));
    }

    QApplication app(argc, argv);
    desktop::installTranslations(app);
    // Before the window, a signal closes the folder chooser and the player ends.
    desktop::EndOnSignals ending([] { QCoreApplication::exit(0); });
    const desktop::CommandLine line = desktop::parseCommandLine(arguments);
    desktop::Settings settings;
    const std::vector<std::filesystem::path> music = soundfonts(line, settings);
    std::filesystem::path folder = line.folder;
    if (!folder.empty()) {
        if (const std::optional<std::string> problem = desktop::unusableFolder(folder)) {
            std::fprintf(stderr, "vnplayer: %s\n", problem->c_str());
            return 2;
        }
        if (desktop::holdsGame(folder))
            settings.setLastGame(std::filesystem::absolute(folder));
    } else {
        const std::optional<std::filesystem::path> chosen = desktop::gameFolderToPlay(
            programFolder(), settings, line.choose);
        if (!chosen || ending.received())
            return 0;
        folder = *chosen;
    }

    platform::GameFolder game(folder);
    desktop::RecordPlace records(game, desktop::userDataHome());

    platform::DesktopHost host;
    MainWindow window(WindowServices{.host = host,
                                     .folder = std::move(game),
                                     .openSoundDevice = true,
                                     .writeRecordsBehind = true,
                                     .soundfonts = music});
    host.setDialogParent(&window);
    // From here a signal ends the player as the close box does.
    ending.setEnd([&window] { window.close(); });
    window.runHandler("Form_Load", [&window] { window.Form_Load(); });
    if (host.programEnded())
        return host.exitStatus();

    view::PlayerView view(window, settings,
                          view::ViewOptions{line.zoom, line.fullScreen, line.integerScale});
    reading::ReadingAids aids(window, settings, view,
                              {desktop::userDataHome() / "vnplayer" / "read-pages" / (records.key() + ".txt")});
    page_text::PageText text(window, settings, view.menu(),
                             desktop::userStateHome() / "vnplayer" / records.key() / "text.log");
    a11y::Accessibility accessibility(window, settings, view, {a11y::desktopSpeech()});
    levels::SoundLevels soundLevels(window, settings, view.menu());
    screenshot::Screenshots screenshots(window, view.display(), view.menu(), {});
    const std::filesystem::path playerData = desktop::userDataHome() / "vnplayer";
    rewinding::Rewind rewinder(window, view.menu(), {playerData / "places", records.key()});
    rewinding::SlotDetails slotDetails(window, settings, view.menu(), playerData / "saves" / records.key());
    a11y::setDescriber([&slotDetails](const QObject* object) { return slotDetails.describe(object); });
    // VNPLAYER_NO_READ_AHEAD=1 turns reading ahead off, to measure what it saves.
    std::optional<read_ahead::ReadAhead> readAhead;
    if (qgetenv("VNPLAYER_NO_READ_AHEAD") != "1")
        readAhead.emplace(window, read_ahead::ReadAhead::Options{});
    if (line.continueStory)
        rewinder.continueWhenTitleShown();
    QObject::connect(&screenshots, &screenshot::Screenshots::written, &accessibility,
                     [&accessibility](const QString& path) { accessibility.announce(path); });
    view.show();
    QTimer::singleShot(1000, &view, [&view] { view.startControllers(); });
    const int status = app.exec();
    a11y::setDescriber(nullptr);
    return status;
}
