/*
 * Connects each menu item, image button, choice widget, the picture box and the three timers to
 * the window's member that handles it. It reads the widget pointers from window.ui, so it must run
 * after the widgets are built. Most connections come from tables of widget, name and member
 * pointer walked by a loop, while the choice widgets and the picture box's mouse move carry an
 * index or the mouse state. Each slot calls runHandler with the name, which handlerEntered
 * receives and which keeps every handler out once the program is ending.
 */
#include "shell/main_window.h"
#include "shell/window_setup.h"

// Connects every widget, menu item and timer to its handler, each through the guard.

namespace {

using Handler = void (MainWindow::*)();

// Every event enters its handler through the window's guard.
void enter(MainWindow& window, const char* name, Handler handler)
{
    // The member pointer is copied into the lambda and the window is taken by reference; the
    // std::function built from it lives only for this call, as runHandler runs it at once.
    window.runHandler(name, [&window, handler] { (window.*handler)(); });
}

void wireMenuItem(MainWindow& window, QAction* item, const char* name, Handler handler)
{
    // The window as context object ties the connection to the window's life and runs the slot on
    // its thread. The checked flag that triggered passes is dropped, and the name is a string
    // literal, so its pointer stays valid for every later click.
    QObject::connect(item, &QAction::triggered, &window,
                     [&window, name, handler] { enter(window, name, handler); });
}

void wireButton(MainWindow& window, platform::ui::ImageButton* button, const char* name,
                Handler handler)
{
    QObject::connect(button, &platform::ui::ImageButton::clicked, &window,
                     [&window, name, handler] { enter(window, name, handler); });
}

} // namespace

// Each call adds another set of connections, so a second call would run every handler twice per
// event; the constructor calls it once, right after buildWidgetSet.
void wireHandlers(MainWindow& window)
{
    struct MenuRow {
        QAction* item;
        const char* name;
        Handler handler;
    };
    const WidgetSet& w = window.ui;
    // Twenty-one menu items; each name is the string handlerEntered reports, so a test can tell
    // which item reached which handler.
    const MenuRow menuRows[] = {
        {w.NewGame, "NewGame_Click", &MainWindow::NewGame_Click},
        {w.save1, "save1_Click", &MainWindow::save1_Click},
        {w.save2, "save2_Click", &MainWindow::save2_Click},
        {w.save3, "save3_Click", &MainWindow::save3_Click},
        {w.save4, "save4_Click", &MainWindow::save4_Click},
        {w.save5, "save5_Click", &MainWindow::save5_Click},
        {w.save6, "save6_Click", &MainWindow::save6_Click},
        {w.load1, "load1_Click", &MainWindow::load1_Click},
        {w.load2, "load2_Click", &MainWindow::load2_Click},
        {w.load3, "load3_Click", &MainWindow::load3_Click},
        {w.load4, "load4_Click", &MainWindow::load4_Click},
        {w.load5, "load5_Click", &MainWindow::load5_Click},
        {w.load6, "load6_Click", &MainWindow::load6_Click},
        {w.EndMenu, "EndMenu_Click", &MainWindow::EndMenu_Click},
        {w.SEOn, "SEOn_Click", &MainWindow::SEOn_Click},
        {w.SEOff, "SEOff_Click", &MainWindow::SEOff_Click},
        {w.VoiceOn, "VoiceOn_Click", &MainWindow::VoiceOn_Click},
        {w.VoiceOff, "VoiceOff_Click", &MainWindow::VoiceOff_Click},
        {w.BgmOn, "BgmOn_Click", &MainWindow::BgmOn_Click},
        {w.BgmOff, "BgmOff_Click", &MainWindow::BgmOff_Click},
        {w.VerData, "VerData_Click", &MainWindow::VerData_Click},
    };
    for (const MenuRow& row : menuRows)
        wireMenuItem(window, row.item, row.name, row.handler);

    struct ButtonRow {
        platform::ui::ImageButton* button;
        const char* name;
        Handler handler;
    };
    // Fifteen image buttons, wired to clicks only; the read-on button's mouse move is wired
    // separately below.
    const ButtonRow buttonRows[] = {
        {w.imgAhead, "imgAhead_Click", &MainWindow::imgAhead_Click},
        {w.NewGameImage, "NewGameImage_Click", &MainWindow::NewGameImage_Click},
        {w.LoadGameImage, "LoadGameImage_Click", &MainWindow::LoadGameImage_Click},
        {w.EndImage, "EndImage_Click", &MainWindow::EndImage_Click},
        {w.CGImage, "CGImage_Click", &MainWindow::CGImage_Click},
        {w.CGBack, "CGBack_Click", &MainWindow::CGBack_Click},
        {w.CGGo, "CGGo_Click", &MainWindow::CGGo_Click},
        {w.SystemBack, "SystemBack_Click", &MainWindow::SystemBack_Click},
        {w.SceneImage, "SceneImage_Click", &MainWindow::SceneImage_Click},
        {w.MusicImage, "MusicImage_Click", &MainWindow::MusicImage_Click},
        {w.MusicBack, "MusicBack_Click", &MainWindow::MusicBack_Click},
        {w.MusicGo, "MusicGo_Click", &MainWindow::MusicGo_Click},
        {w.MusicPlay, "MusicPlay_Click", &MainWindow::MusicPlay_Click},
        {w.MusicStop, "MusicStop_Click", &MainWindow::MusicStop_Click},
        {w.AnimeImage, "AnimeImage_Click", &MainWindow::AnimeImage_Click},
    };
    for (const ButtonRow& row : buttonRows)
        wireButton(window, row.button, row.name, row.handler);

    // Whatever the mouseMoved signal carries is not passed on, as this handler takes no arguments.
    QObject::connect(w.imgAhead, &platform::ui::ImageButton::mouseMoved, &window, [&window] {
        enter(window, "imgAhead_MouseMove", &MainWindow::imgAhead_MouseMove);
    });
    // Two choice rows, each with an image button and a label that react to clicks and moves,
    // giving four connections per row. The index is copied into the slot, so a click on imgSel[1]
    // runs imgSel_Click(1); a reference to i would be read after the loop had ended.
    for (int i = 0; i <= 1; ++i) {
        // Builds a new slot on each call, so every connection of a row holds its own copy of the
        // index, name and member.
        auto indexed = [&window, i](const char* name, void (MainWindow::*handler)(int)) {
            return [&window, i, name, handler] {
                window.runHandler(name, [&window, i, handler] { (window.*handler)(i); });
            };
        };
        QObject::connect(w.imgSel[i], &platform::ui::ImageButton::clicked, &window,
                         indexed("imgSel_Click", &MainWindow::imgSel_Click));
        QObject::connect(w.imgSel[i], &platform::ui::ImageButton::mouseMoved, &window,
                         indexed("imgSel_MouseMove", &MainWindow::imgSel_MouseMove));
        QObject::connect(w.lblSel[i], &platform::ui::Label::clicked, &window,
                         indexed("lblSel_Click", &MainWindow::lblSel_Click));
        QObject::connect(w.lblSel[i], &platform::ui::Label::mouseMoved, &window,
                         indexed("lblSel_MouseMove", &MainWindow::lblSel_MouseMove));
    }

    QObject::connect(w.Picture1, &platform::ui::PictureBox::clicked, &window,
                     [&window] { enter(window, "Picture1_Click", &MainWindow::Picture1_Click); });
    // The button state, modifiers and position are copied into the inner lambda, so the handler
    // gets the values of this move.
    QObject::connect(
        w.Picture1, &platform::ui::PictureBox::mouseMoved, &window,
        [&window](Qt::MouseButtons button, Qt::KeyboardModifiers shift, QPointF pos) {
            window.runHandler("Picture1_MouseMove",
                              [=, &window] { window.Picture1_MouseMove(button, shift, pos); });
        });

    struct TimerRow {
        platform::ui::Timer* timer;
        const char* name;
        Handler handler;
    };
    const TimerRow timerRows[] = {
        {w.Timer1, "Timer1_Timer", &MainWindow::Timer1_Timer},
        {w.Timer2, "Timer2_Timer", &MainWindow::Timer2_Timer},
        {w.Timer3, "Timer3_Timer", &MainWindow::Timer3_Timer},
    };
    // The row is captured by value: timerRows is a local array that is gone once this function
    // returns, so a captured reference would dangle at the first tick.
    for (const TimerRow& row : timerRows) {
        QObject::connect(row.timer, &platform::ui::Timer::tick, &window,
                         [&window, row] { enter(window, row.name, row.handler); });
    }
}
