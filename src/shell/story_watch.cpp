#include "shell/story_watch.h"

#include <algorithm>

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
    newPage = true;
    linesRead = false;
    pageOnScreen = false;
    tell([replay](StoryWatcher& w) { w.storyBegun(replay); });
}

// Every way out of a story ends it, and a new story ends the one before: only a running
// story is reported as ended.
void StoryWatch::storyEnded()
{
    if (!running)
        return;
    running = false;
    skippingPages = false;
    tell([](StoryWatcher& w) { w.storyEnded(); });
}

void StoryWatch::pageCleared()
{
    newPage = true;
    if (!pageOnScreen)
        return;
    pageOnScreen = false;
    tell([](StoryWatcher& w) { w.pageLeft(); });
}

void StoryWatch::lineRead(std::size_t offset, std::string_view line)
{
    if (newPage)
        firstLine = PageKey{offset, lineHash(line)};
    newPage = false;
    linesRead = true;
}

void StoryWatch::pageShown(const QString& text)
{
    if (!linesRead)
        return;
    linesRead = false;
    pageOnScreen = true;
    const ShownPage page{text, firstLine};
    tell([&page](StoryWatcher& w) { w.pageShown(page); });
}

void StoryWatch::choiceShown(const QString& first, const QString& second)
{
    tell([&](StoryWatcher& w) { w.choiceShown(first, second); });
}

void StoryWatch::choiceTaken(int index, const QString& answer)
{
    tell([&](StoryWatcher& w) { w.choiceTaken(index, answer); });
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
