#include "shell/story_watch.h"

#include <algorithm>
#include <utility>

void StoryWatch::add(StoryWatcher& watcher)
{
    if (std::find(watchers.begin(), watchers.end(), &watcher) == watchers.end())
        watchers.push_back(&watcher);
}

void StoryWatch::remove(StoryWatcher& watcher)
{
    watchers.erase(std::remove(watchers.begin(), watchers.end(), &watcher), watchers.end());
}

void StoryWatch::storyBegun(bool replay)
{
    running = true;
    muted = false;
    skippedPage.reset();
    held.reset();
    newPage = true;
    linesRead = false;
    pageOnScreen = false;
    screens = 0;
    current.pictureSinceBegin = false;
    tell([replay](StoryWatcher& w) { w.storyBegun(replay); });
}

// Every way out of a story ends it, and a new story ends the one before: only a running
// story is reported as ended.
void StoryWatch::storyEnded()
{
    if (!running)
        return;
    running = false;
    muted = false;
    skippedPage.reset();
    held.reset();
    tell([](StoryWatcher& w) { w.storyEnded(); });
}

void StoryWatch::pageCleared()
{
    newPage = true;
    if (!pageOnScreen)
        return;
    pageOnScreen = false;
    skippedPage.reset();
    tell([](StoryWatcher& w) { w.pageLeft(); });
}

void StoryWatch::lineRead(std::size_t offset, std::string_view line)
{
    if (newPage)
        firstLine = PageKey{offset, lineHash(line)};
    newPage = false;
    linesRead = true;
}

// A page shown during a muted read-on is skipped over, unless the skip stops on it: then
// the mute is lifted before anyone is told, so that the page is heard, handed out and
// announced as a page read by hand.
void StoryWatch::pageShown(const QString& text)
{
    if (!linesRead)
        return;
    linesRead = false;
    pageOnScreen = true;
    ++screens;
    ShownPage page{text, firstLine};
    if (muted && skipStops && skipStops(firstLine)) {
        muted = false;
        releaseHeldSound();
    }
    page.skippedOver = muted;
    if (page.skippedOver)
        skippedPage = page;
    tell([&page](StoryWatcher& w) { w.pageShown(page); });
}

// A choice stops every skip: the read-on that brought it is heard.
void StoryWatch::choiceShown(const QString& first, const QString& second)
{
    if (muted) {
        muted = false;
        releaseHeldSound();
    }
    skippedPage.reset();
    ++screens;
    tell([&](StoryWatcher& w) { w.choiceShown(first, second); });
}

// A screen put back stands as read by hand: no skip mutes it and nothing is held for it.
void StoryWatch::screenRestored(std::size_t number, const std::optional<ShownPage>& page,
                                const QString& first, const QString& second)
{
    if (std::exchange(pageOnScreen, false))
        tell([](StoryWatcher& w) { w.pageLeft(); });
    muted = false;
    held.reset();
    skippedPage.reset();
    newPage = true;
    linesRead = false;
    screens = number - 1;
    tell([number](StoryWatcher& w) { w.storyRewound(number); });
    if (page) {
        firstLine = page->key;
        linesRead = true;
        pageShown(page->text);
    } else {
        choiceShown(first, second);
    }
}

void StoryWatch::galleryPageShown()
{
    tell([](StoryWatcher& w) { w.galleryPageShown(); });
}

void StoryWatch::stageShows(std::string gamePath)
{
    current.picture = std::move(gamePath);
    current.pictureSinceBegin = true;
}

void StoryWatch::musicStarted(std::string name, bool loops)
{
    current.music = std::move(name);
    current.musicLoops = loops;
}

void StoryWatch::musicStopped()
{
    current.music.clear();
    current.musicLoops = false;
}

void StoryWatch::waveStarted(std::string name, bool loops)
{
    current.loopingSound = loops ? std::move(name) : std::string();
}

void StoryWatch::waveStopped()
{
    current.loopingSound.clear();
}

void StoryWatch::choiceTaken(int index, const QString& answer)
{
    tell([&](StoryWatcher& w) { w.choiceTaken(index, answer); });
}

void StoryWatch::slotLoaded(int slot)
{
    tell([&](StoryWatcher& w) { w.slotLoaded(slot); });
}

void StoryWatch::screenChanged()
{
    tell([](StoryWatcher& w) { w.screenChanged(); });
}

void StoryWatch::muteReadOn(bool on)
{
    muted = on && running;
    if (muted && held && !held->loop)
        held.reset();
}

void StoryWatch::skipEnded()
{
    muted = false;
    releaseHeldSound();
    if (!skippedPage)
        return;
    const ShownPage page{skippedPage->text, skippedPage->key};
    skippedPage.reset();
    tell([&page](StoryWatcher& w) { w.skipStoppedOn(page); });
}

void StoryWatch::releaseHeldSound()
{
    if (std::optional<HeldSound> sound = std::exchange(held, std::nullopt); sound && startSound)
        startSound(*sound);
}

QString plainPage(const QString& shown)
{
    QString text = shown;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

std::uint64_t lineHash(std::string_view bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    return hash;
}
