#pragma once

#include <QString>
#include <QTimer>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "read_ahead/preparer.h"
#include "shell/story_watch.h"

class MainWindow;

namespace read_ahead {

// What the next pages will need, prepared while the reader reads this one. Whenever the
// story waits (a page or a choice shown), the scenario is read ahead from where the story
// will go on, without running anything: up to the next choice (once a choice shows, from
// each answer's target), following jumps, for at most `lines` lines, `pictures` pictures and
// `sounds` wave sounds. On a worker thread, the pictures the transition and picture
// commands will load are decoded into the kept pictures, the sounds the sound commands will
// play are converted into the kept sounds, and the instruments of the next piece of music
// are loaded from the soundfont, and the next movie is opened up to its first picture, where
// the commands later find them; what a wrong guess (a choice, a jump, a load) prepared is
// given back as newer things are kept. A page of the CG gallery likewise has the thumbnails
// of the pages before and after it decoded ahead.
//
// One thing can only be made ready on the window's thread: Qt keeps the glyphs it has
// drawn per thread, and a page of new kanji costs a few milliseconds of FreeType work when it
// is first painted. So once the page on show has been painted and the reader is reading,
// the next page's text is drawn once, unseen, with the message label's font.
//
// The game does the same things in the same order whether this runs or not; a file that is
// missing or does not decode is reported by the command that uses it, never from here.
class ReadAhead : public StoryWatcher {
public:
    struct Options {
        std::size_t lines = 200;
        std::size_t pictures = 8;
        std::size_t sounds = 4;
        // What the kept pictures may hold while a story runs (about a dozen stage-sized
        // ones: those shown last and those read ahead); outside a story, the usual bound.
        std::size_t pictureBytes = 16 * 1024 * 1024;
        std::size_t soundBytes = 8 * 1024 * 1024; // the sounds converted ahead
        // How long after a page is shown its successor's glyphs are drawn: the page on show
        // is painted first, and a skip, which shows a page every few ticks, draws none.
        int glyphDelayMs = 150;
    };
    // The files the story's next pages load, in the order it will load them.
    struct Needs {
        std::vector<std::string> pictures;
        std::vector<std::string> sounds;
        std::vector<std::string> music; // the next piece, if any
        std::string movie;              // the next movie, if any
        // The text of the next page (and, at a choice, of each answer's first page), one
        // line of the scenario a line.
        QString text;
    };

    ReadAhead(MainWindow& window, Options options);
    ~ReadAhead() override;

    // What the story's next pages will need, read ahead from where it waits now.
    Needs ahead() const;
    Preparer& worker() { return preparer; }
    // Draws the next page's text as its timer would.
    void drawNextText();

    // ---- the story's watch ----
    void storyBegun(bool replay) override;
    void pageShown(const ShownPage& page) override;
    void choiceShown(const QString& first, const QString& second) override;
    void storyEnded() override;
    void galleryPageShown() override;

private:
    void prepareAhead();
    void keepForStory(bool story);
    void scan(std::size_t from, std::size_t& linesLeft, Needs& needs) const;
    std::vector<std::string> resolved(const std::vector<std::string>& gamePaths) const;

    MainWindow& window;
    Options options;
    const std::size_t usualPictureBytes;
    Preparer preparer;
    QString nextText;
    QTimer glyphTimer;
};

} // namespace read_ahead
