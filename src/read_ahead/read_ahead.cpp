#include "read_ahead/read_ahead.h"

#include <QBackingStore>
#include <QPainter>
#include <algorithm>

#include "extras/extras.h"
#include "platform/errors.h"
#include "platform/files/cp932.h"
#include "platform/files/number_text.h"
#include "platform/mci/mci_service.h"
#include "platform/mci/sequencer.h"
#include "platform/media/movie_device.h"
#include "platform/sound/wave_player.h"
#include "platform/ui/picture_file.h"
#include "shell/main_window.h"

namespace read_ahead {

namespace {

// The picture files a command line will load, as the game names them: a transition loads
// picture n + 1 (the incoming one) and n, the picture command n. None for any other line
// or for a number the command itself would refuse.
std::vector<std::string> picturesOf(char letter, const std::string& argument)
{
    try {
        if (letter == 'c')
            return {MainWindow::PictureFileName(argument)};
        const std::int32_t n = platform::parseInt32(argument, "");
        if (n == INT32_MAX)
            return {};
        return {MainWindow::PictureFileName(std::to_string(n + 1)),
                MainWindow::PictureFileName(argument)};
    } catch (const platform::GameError&) {
        return {};
    }
}

void addOnce(std::vector<std::string>& to, std::string gamePath)
{
    if (std::find(to.begin(), to.end(), gamePath) == to.end())
        to.push_back(std::move(gamePath));
}

} // namespace

ReadAhead::ReadAhead(MainWindow& window, Options options)
    : window(window), options(options), usualPictureBytes(platform::ui::keptPictureLimit())
{
    window.storyWatch.add(*this);
    glyphTimer.setSingleShot(true);
    glyphTimer.setInterval(options.glyphDelayMs);
    glyphTimer.callOnTimeout([this] { drawNextText(); });
}

ReadAhead::~ReadAhead()
{
    window.storyWatch.remove(*this);
    preparer.cancel();
    preparer.waitUntilIdle();
    keepForStory(false);
}

// Only a story reads ahead: the title and the extras keep the usual few pictures and no
// sound converted ahead.
void ReadAhead::keepForStory(bool story)
{
    platform::ui::setKeptPictureLimit(story ? std::max(usualPictureBytes, options.pictureBytes)
                                            : usualPictureBytes);
    platform::WavePlayer::setKeptLimit(story ? options.soundBytes : 0);
}

void ReadAhead::storyBegun(bool)
{
    keepForStory(true);
}

// From a line on, as the story will read it: a jump goes on at its label, a choice or the
// end of the story ends the reading (the answers are read once the choice shows). A sound
// whose kind the game's settings turn off is not played, and not prepared.
void ReadAhead::scan(std::size_t at, std::size_t& linesLeft, Needs& needs) const
{
    const ScenarioFile& scenario = window.scenario;
    const EngineState& state = window.state;
    bool pageRead = false; // the first page's text has been taken
    for (; linesLeft > 0 && at < scenario.size(); --linesLeft) {
        const std::string_view line = scenario.lineAt(at);
        const char letter = line.size() >= 2 && line[0] == '.' ? line[1] : '\0';
        if (line.empty() || line[0] != '.') {
            if (!pageRead)
                needs.text += platform::decodeCp932(line) + QLatin1Char('\n');
        } else if (line.size() == 1) {
            pageRead = pageRead || !needs.text.isEmpty();
        }
        const std::string argument(line.size() > 3 ? line.substr(3) : std::string_view());
        if (letter == 'a' || letter == 'b' || letter == 'c' || letter == 'd') {
            for (std::string& picture : picturesOf(letter, argument)) {
                if (needs.pictures.size() < options.pictures)
                    addOnce(needs.pictures, std::move(picture));
            }
        }
        const bool soundOn = letter == 'v' ? state.voiceSetting == 1 : state.seSetting == 1;
        if ((letter == 'v' || letter == 'n' || letter == 'r') && soundOn && needs.sounds.size() < options.sounds)
            addOnce(needs.sounds, "\\" + argument);
        if ((letter == 'x' || letter == 'y') && state.bgmSetting == 1 && needs.music.empty())
            needs.music.push_back("\\" + argument);
        if ((letter == 'g' || letter == 'l') && needs.movie.empty())
            needs.movie = "\\" + argument;
        if (letter == 's' || letter == 'E')
            return;
        at = letter == 'j' ? scenario.offsetAfterCommand(argument) : scenario.nextLineAt(at);
    }
}

ReadAhead::Needs ReadAhead::ahead() const
{
    Needs needs;
    if (!window.scenario.isOpen())
        return needs;
    std::size_t linesLeft = options.lines;
    scan(window.scenario.tell(), linesLeft, needs);
    // A choice on screen: its answers' targets too ("Skip" reads on from here).
    if (!window.ui.imgSel[0]->isHidden()) {
        for (long i = 0; i <= 1; ++i) {
            const std::string& target = window.state.choiceLines[i];
            if (target != "Skip")
                scan(window.scenario.offsetAfterCommand(target), linesLeft, needs);
        }
    }
    // Where the files lie is asked of the game folder here, on the window's thread.
    for (std::vector<std::string>* paths : {&needs.pictures, &needs.sounds, &needs.music})
        *paths = resolved(*paths);
    const std::vector<std::string> movie = resolved({needs.movie});
    needs.movie = movie.empty() ? std::string() : movie.front();
    return needs;
}

// The game paths' files, leaving out those the game folder cannot place.
std::vector<std::string> ReadAhead::resolved(const std::vector<std::string>& gamePaths) const
{
    std::vector<std::string> files;
    for (const std::string& gamePath : gamePaths) {
        try {
            if (!gamePath.empty())
                files.push_back(window.gameFolder().resolve(gamePath).string());
        } catch (const platform::GameError&) {
        }
    }
    return files;
}

void ReadAhead::prepareAhead()
{
    Needs needs = ahead();
    std::vector<Preparer::Job> jobs;
    for (std::string& file : needs.pictures)
        jobs.push_back([file = std::move(file)] { platform::ui::preparePicture(file); });
    for (std::string& file : needs.sounds)
        jobs.push_back([file = std::move(file)] { platform::WavePlayer::prepare(file); });
    if (platform::Sequencer* music = window.mci().sequencer()) {
        for (std::string& file : needs.music)
            jobs.push_back([music, file = std::move(file)] { music->prepareInstruments(file); });
    }
    // A movie is drawn into the stage's client, at the size it has then.
    const QSize movieSize = window.ui.Picture1->client()->size();
    if (!needs.movie.empty())
        jobs.push_back([file = std::move(needs.movie), movieSize] { platform::prepareMovie(file, movieSize); });
    else if (platform::moviePrepared())
        jobs.push_back([] { platform::forgetPreparedMovie(); });
    preparer.request(std::move(jobs));
    nextText = std::move(needs.text);
    glyphTimer.start();
}

// The label's text drawn into an image like the window's own, so that the glyphs land in
// the cache its paint will look in (same font, same glyph format and scale).
void ReadAhead::drawNextText()
{
    const QWidget* label = window.ui.Label1;
    if (nextText.isEmpty())
        return;
    QImage::Format format = QImage::Format_RGB32;
    qreal scale = 1;
    QBackingStore* store = label->window()->backingStore();
    if (QPaintDevice* device = store ? store->paintDevice() : nullptr;
        device && device->devType() == QInternal::Image) {
        const auto* image = static_cast<const QImage*>(device);
        format = image->format();
        scale = image->devicePixelRatio();
    }
    QImage unseen(label->size() * scale, format);
    unseen.setDevicePixelRatio(scale);
    unseen.fill(label->palette().window().color());
    QPainter painter(&unseen);
    painter.setFont(label->font());
    painter.drawText(label->contentsRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, nextText);
}

void ReadAhead::pageShown(const ShownPage&)
{
    prepareAhead();
}

void ReadAhead::choiceShown(const QString&, const QString&)
{
    prepareAhead();
}

// What was prepared for the story is given back: the sounds and the pictures beyond the
// usual few at once, the instruments on the worker.
void ReadAhead::storyEnded()
{
    std::vector<Preparer::Job> jobs;
    if (platform::Sequencer* music = window.mci().sequencer())
        jobs.push_back([music] { music->forgetPreparedInstruments(); });
    jobs.push_back([] { platform::forgetPreparedMovie(); });
    preparer.request(std::move(jobs));
    keepForStory(false);
    glyphTimer.stop();
    nextText.clear();
}

// The pages the gallery's next and previous buttons turn to, as DrawCGPage will load them:
// those fit in the usual kept pictures beside the page on show.
void ReadAhead::galleryPageShown()
{
    const EngineState& state = window.state;
    std::vector<long> firsts;
    if (state.cgPageFirst + cgPageSize <= state.cgCount)
        firsts.push_back(state.cgPageFirst + cgPageSize);
    if (state.cgPageFirst >= cgPageSize)
        firsts.push_back(state.cgPageFirst - cgPageSize);
    std::vector<std::string> thumbnails;
    for (const long first : firsts) {
        for (long n = first; n < first + cgPageSize; ++n)
            addOnce(thumbnails, cgThumbnailFile(state, n));
    }
    std::vector<Preparer::Job> jobs;
    for (std::string& file : resolved(thumbnails))
        jobs.push_back([file = std::move(file)] { platform::ui::preparePicture(file); });
    preparer.request(std::move(jobs));
}

} // namespace read_ahead
