/*
 * Builds the game's single window: the desktop services first, then a fixed 662 by 601 client area
 * with its picture boxes, labels, buttons and timers, the title buttons inside the main picture
 * box, the menus, and a stacking order the story relies on. The constructor keeps a set order: the
 * services exist before startSound uses them, wireHandlers needs the built widgets, and the
 * snapshot for restart() is taken last so it holds everything. The accessors hand out the
 * services' mixer, MCI service and wave player. The close box reaches Form_Unload through the same
 * guard as every other event.
 */
#include "shell/main_window.h"

#include <QCloseEvent>

#include "platform/ui/design_pictures.h"
#include "shell/platform_services.h"
#include "shell/window_setup.h"

using platform::ui::ImageButton;
using platform::ui::Label;
using platform::ui::PictureBox;
using platform::ui::Shape;
using platform::ui::TextBox;
using platform::ui::Timer;

namespace {

const QString windowCaption = QStringLiteral("コハクノモリアカデミー");
const QColor messageBack(0, 0, 0);
const QColor messageText(255, 0, 0);
// The client size fits the visible layout: Picture1 ends at 8 + 645 = 653 across, and Label1 ends
// at 496 + 105 = 601 down, exactly the height.
constexpr int clientWidth = 662;
constexpr int clientHeight = 601;

// Creates the children of the client area; the manual flag goes to every timer, so with a manual
// clock none of them ticks on its own.
void createWindowWidgets(MainWindow& window, QWidget* client, bool manual)
{
    WidgetSet& w = window.ui;

    w.Picture1 = new PictureBox(client, {8, 8, 645, 483}, PictureBox::Border::Sunken, true);
    const QImage buffer = platform::ui::designPicture("buffer.jpg");
    // Two hidden buffers, at y 520 and 528, both filled with buffer.jpg; at x 672 they lie past
    // the client's 662-pixel width.
    for (long i = 0; i <= 1; ++i) {
        w.Master[i] = new PictureBox(client, {672, 520 + 8 * static_cast<int>(i), 644, 484},
                                     PictureBox::Border::Sunken, true);
        w.Master[i]->setPicture(buffer);
        w.Master[i]->hide();
    }
    // Seventeen hidden 57 by 81 thumbnails, indices 0 to 16; only the first is placed, at 672,
    // 176, and the rest start at the origin.
    for (long i = 0; i <= 16; ++i) {
        const QPoint at = i == 0 ? QPoint(672, 176) : QPoint(0, 0);
        w.CGPic[i] = new PictureBox(client, {at, QSize(57, 81)}, PictureBox::Border::None, false);
        w.CGPic[i]->hide();
    }

    w.txtTell = new TextBox(client, {32, 600, 537, 97});
    w.txtTell->setFont(platform::ui::gameFont(18));
    w.txtTell->setStyleSheet(QStringLiteral("background: black; color: red;"));
    w.txtTell->hide();

    w.Label1 = new Label(client, {8, 496, 645, 105}, QStringLiteral("　　　"));
    w.Label1->setColors(messageBack, messageText);
    w.Label1->setFont(platform::ui::gameFont(18));

    w.Label2 = new Label(client, {88, 536, 89, 25}, QStringLiteral("1枚目"));
    w.Label2->setFont(platform::ui::gameFont(18));
    w.Label2->hide();
    w.Label2->setEnabled(false);

    // Every button starts hidden; the flag only decides whether it accepts clicks once shown.
    auto button = [&](const QRect& place, const char* picture, bool enabled) {
        auto* b = new ImageButton(client, place);
        b->setPicture(platform::ui::designPicture(picture));
        b->hide();
        b->setEnabled(enabled);
        return b;
    };
    w.imgAhead = button({600, 552, 32, 32}, "readon.ico", false);
    w.imgSel[0] = button({624, 504, 32, 32}, "choice.ico", true);
    w.imgSel[1] = button({624, 552, 32, 32}, "choice.ico", true);
    // The choice labels sit at y 504 and 504 + 48 = 552, the same rows as the two choice buttons,
    // which are 32 high within the 41-pixel label rows.
    for (long i = 0; i <= 1; ++i) {
        w.lblSel[i] =
            new Label(client, {16, 504 + 48 * static_cast<int>(i), 593, 41}, QStringLiteral("Label1"));
        w.lblSel[i]->setColors(messageBack, messageText);
        w.lblSel[i]->setFont(platform::ui::gameFont(21.75));
        w.lblSel[i]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    w.CGBack = button({240, 528, 32, 32}, "cgback.ico", false);
    w.SystemBack = button({304, 528, 32, 32}, "systemback.ico", false);
    w.MusicBack = button({352, 528, 35, 32}, "musicback.bmp", false);
    w.CGGo = button({368, 528, 32, 32}, "go.ico", false);
    w.MusicPlay = button({400, 528, 32, 32}, "go.ico", false);
    w.MusicGo = button({448, 528, 35, 32}, "musicgo.jpg", false);
    w.MusicStop = button({504, 528, 35, 32}, "musicstop.bmp", false);

    w.Timer1 = new Timer(&window, 50, true, manual);
    w.Timer2 = new Timer(&window, 1000, true, manual);
    w.Timer3 = new Timer(&window, 100, false, manual);
}

// The title buttons are children of Picture1's client widget, so Picture1 must already exist. They
// are 26 high but only 24 apart, so each overlaps the next by 2 pixels (296 + 26 = 322 against
// 320), and their stacking order decides which edge shows.
void createStageWidgets(MainWindow& window)
{
    WidgetSet& w = window.ui;
    QWidget* stage = w.Picture1->client();
    auto button = [&](int top, const char* picture, bool enabled) {
        auto* b = new ImageButton(stage, {176, top, 211, 26});
        b->setPicture(platform::ui::designPicture(picture));
        b->hide();
        b->setEnabled(enabled);
        return b;
    };
    w.NewGameImage = button(296, "title_newgame.bmp", true);
    w.LoadGameImage = button(320, "title_load.bmp", true);
    w.CGImage = button(344, "title_locked.bmp", true);
    w.SceneImage = button(368, "title_locked.bmp", true);
    w.MusicImage = button(392, "title_locked.bmp", true);
    w.AnimeImage = button(416, "title_locked.jpg", false);
    w.EndImage = button(440, "title_end.bmp", true);
    w.Shape1 = new Shape(stage, {0, 0, 160, 120}, window.palette().color(QPalette::WindowText));
    w.Shape1->hide();
}

void createMenus(MainWindow& window)
{
    WidgetSet& w = window.ui;
    w.menuBar = window.menuBar();
    auto item = [](QMenu* menu, const char* caption) {
        QAction* action = menu->addAction(QString::fromUtf8(caption));
        return action;
    };
    auto checkable = [&](QMenu* menu, const char* caption) {
        QAction* action = item(menu, caption);
        action->setCheckable(true);
        return action;
    };

    w.SystemMenu = w.menuBar->addMenu(QStringLiteral("システム"));
    w.NewGame = item(w.SystemMenu, "ニューゲーム");
    w.SaveMenu = w.SystemMenu->addMenu(QStringLiteral("セーブ"));
    w.save1 = item(w.SaveMenu, "セーブ１");
    w.save2 = item(w.SaveMenu, "セーブ２");
    w.save3 = item(w.SaveMenu, "セーブ３");
    w.save4 = item(w.SaveMenu, "セーブ４");
    w.save5 = item(w.SaveMenu, "セーブ５");
    w.save6 = item(w.SaveMenu, "セーブ６");
    w.LoadMenu = w.SystemMenu->addMenu(QStringLiteral("ロード"));
    w.load1 = item(w.LoadMenu, "ロード１");
    w.load2 = item(w.LoadMenu, "ロード２");
    w.load3 = item(w.LoadMenu, "ロード３");
    w.load4 = item(w.LoadMenu, "ロード４");
    w.load5 = item(w.LoadMenu, "ロード５");
    w.load6 = item(w.LoadMenu, "ロード６");
    w.EndMenu = item(w.SystemMenu, "おわり");

    // The on/off pairs carry check marks that the settings set themselves, so they are
    // plain checkable items rather than an exclusive group (which would draw bullets).
    w.config = w.menuBar->addMenu(QStringLiteral("設定"));
    w.SE = w.config->addMenu(QStringLiteral("効果音"));
    w.SEOn = checkable(w.SE, "あり");
    w.SEOff = checkable(w.SE, "なし");
    w.VoiceSys = w.config->addMenu(QStringLiteral("VOICE"));
    w.VoiceOn = checkable(w.VoiceSys, "あり");
    w.VoiceOff = checkable(w.VoiceSys, "なし");
    w.BgmSys = w.config->addMenu(QStringLiteral("BGM"));
    w.BgmOn = checkable(w.BgmSys, "あり");
    w.BgmOff = checkable(w.BgmSys, "なし");

    // An action placed on the bar itself, so clicking the bar entry triggers it without a menu
    // opening.
    w.VerData = w.menuBar->addAction(QStringLiteral("バージョン情報"));
}

// Windowed widgets lie above drawn ones; among the drawn widgets the order is fixed because
// the story relies on it: the message label covers the choice labels, and the read-on and
// navigation buttons lie over the message label. Raising from back to front builds it.
void applyStacking(WidgetSet& w)
{
    // raise() puts a widget above its siblings, so the last one raised lies on top. Label1 is
    // raised after the choice labels and covers them, and imgAhead is raised after Label1 and lies
    // over it. The thumbnails are raised after all of these and lie topmost.
    const QList<QWidget*> windowBackToFront = {
        w.lblSel[0], w.lblSel[1], w.imgSel[0], w.imgSel[1], w.Label1, w.imgAhead,
        w.CGGo,      w.CGBack,    w.MusicPlay, w.MusicGo,   w.MusicBack, w.MusicStop,
        w.SystemBack, w.Label2,   w.Picture1,  w.Master[0], w.Master[1], w.txtTell};
    for (QWidget* widget : windowBackToFront)
        widget->raise();
    for (long i = 0; i <= 16; ++i)
        w.CGPic[i]->raise();

    // These are siblings inside Picture1's client, stacked apart from the window list; AnimeImage,
    // raised last, covers its 2-pixel overlaps with MusicImage and EndImage.
    const QList<QWidget*> stageBackToFront = {w.NewGameImage, w.LoadGameImage, w.CGImage,
                                              w.SceneImage,   w.MusicImage,    w.EndImage,
                                              w.Shape1,       w.AnimeImage};
    for (QWidget* widget : stageBackToFront)
        widget->raise();
}

// The sound: the music poll woken each time a piece ends (the end is reported on the audio
// thread, the poll runs on ours), and the movie control on the MCI service.
void startSound(MainWindow& window, PlatformServices& platform)
{
    // The callback runs on the audio thread, so it only posts the poll to the window's thread with
    // a queued call. The poll then goes through runHandler, so a piece that ends after the program
    // has decided to end starts nothing.
    platform.mci.setOnPieceEnded([&window] {
        QMetaObject::invokeMethod(&window, [&window] {
            window.runHandler("KeepBgmLooping", [&window] { window.KeepBgmLooping(); });
        }, Qt::QueuedConnection);
    });
    window.MMControl1.attach(platform.mci, platform.mixer);
}

} // namespace

// The order matters: the stage needs Picture1, and the stacking needs every widget and stage
// button to exist.
void buildWidgetSet(MainWindow& window, bool manualClock)
{
    auto* client = new QWidget(&window);
    client->setFixedSize(clientWidth, clientHeight);
    window.setCentralWidget(client);
    createWindowWidgets(window, client, manualClock);
    createStageWidgets(window);
    createMenus(window);
    applyStacking(window.ui);
}

MainWindow::MainWindow(WindowServices services) : services(std::move(services))
{
    // Left empty unless records are written behind. In that case, a failure found on the writer's
    // thread after its command returned ends the program through reportFailedRecordWrite.
    platform::WriteBehind::FailureReport lateWriteReport;
    if (this->services.writeRecordsBehind) {
        lateWriteReport = [this](const std::string& message) {
            reportFailedRecordWrite(*this, message);
        };
    }
    platform::SequencerSettings music;
    // An empty list keeps the sequencer's own default soundfonts.
    if (!this->services.soundfonts.empty())
        music.soundfonts = this->services.soundfonts;
    // The player loads the soundfont while its window comes up; tests, which render the
    // sound by hand, have it at once.
    music.loadInBackground = this->services.openSoundDevice;
    // Created before any widget, since startSound and the accessors below reach through this
    // pointer.
    platformServices = std::make_unique<PlatformServices>(
        this->services.folder, std::move(lateWriteReport), this->services.openSoundDevice, music);
    setWindowTitle(windowCaption);
    setWindowIcon(platform::ui::designIcon("program.ico"));
    // A fixed dialog frame: a title bar with a close box only, and no resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    buildWidgetSet(*this, this->services.manualClock);
    wireHandlers(*this);
    startSound(*this, *platformServices);
    storyWatch.setSoundStarter([this](const HeldSound& sound) { startHeldSound(sound); });

    // Taken after the menus exist, so the fixed size includes the menu bar's height as well as the
    // client area.
    setFixedSize(sizeHint());
    // Last, so the snapshot that restart() returns to holds every widget, menu item and timer as
    // built and wired.
    built.take(*this);
}

MainWindow::~MainWindow() = default;

platform::Mixer& MainWindow::mixer()
{
    return platformServices->mixer;
}

platform::MciService& MainWindow::mci()
{
    return platformServices->mci;
}

platform::WavePlayer& MainWindow::wavePlayer()
{
    return platformServices->wave;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The close box unloads the form; Form_Unload ends the program itself.
    event->accept();
    // The close is accepted before the handler runs; once the program is ending, runHandler
    // refuses, and the close then only closes the window.
    runHandler("Form_Unload", [this] { Form_Unload(); });
}
