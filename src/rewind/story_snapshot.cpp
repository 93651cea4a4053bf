/*
 * Turns one story screen into a StorySnapshot and back: takeSnapshot copies the window's scenario
 * position, the engine's story fields, the seven story widgets and the stage setup, and
 * restoreSnapshot applies them again through the window's own operations. formatSnapshot and
 * parseSnapshot carry a snapshot through a "name value" text form with percent-encoded values.
 * That form shares readValues and encodeValue/decodeValue with the player's other small files. The
 * field lists eachValue and eachStoryField drive copying, writing and reading alike, so each field
 * is named once, and storyWidgets fixes the widget order that the indices 2, 5 and 6 below rely
 * on.
 */
#include "rewind/story_snapshot.h"

#include <QByteArray>
#include <charconv>
#include <limits>
#include <map>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <type_traits>

#include "platform/errors.h"
#include "platform/text.h"
#include "platform/ui/picture_file.h"
#include "shell/main_window.h"

namespace rewinding {

namespace {

using platform::ui::Label;
using platform::ui::TextBox;

// The frame count of each transition kind: its step counter when it has ended.
std::uint8_t endStep(std::uint8_t kind)
{
    // Any other kind, including 0 for no transition, gives step 0.
    switch (kind) {
    case 1: return 21;
    case 2: return 34;
    case 3: return 48;
    default: return 0;
    }
}

std::array<QWidget*, storyWidgetCount> storyWidgets(const WidgetSet& ui)
{
    // Same order as described for storyWidgetCount: index 2 is the read-on button and 5 and 6 are
    // the answer labels, which takeSnapshot and restoreSnapshot address by number.
    return {ui.Label1, ui.txtTell, ui.imgAhead, ui.imgSel[0], ui.imgSel[1], ui.lblSel[0], ui.lblSel[1]};
}

// Only labels and text boxes carry text; the picture widgets give an empty string, and setTextOf
// leaves them untouched, so restoring their empty text changes nothing.
QString textOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const Label*>(widget))
        return label->caption();
    if (const auto* box = qobject_cast<const TextBox*>(widget))
        return box->text();
    return {};
}

void setTextOf(QWidget* widget, const QString& text)
{
    if (auto* label = qobject_cast<Label*>(widget))
        label->setCaption(text);
    else if (auto* box = qobject_cast<TextBox*>(widget))
        box->setText(text);
}

// ---- the text form ----

std::string encodeText(const QString& text)
{
    // toStdString gives UTF-8, so a page's Japanese text comes back unchanged through decodeText's
    // fromStdString.
    return encodeValue(text.toStdString());
}

QString decodeText(std::string_view text)
{
    return QString::fromStdString(decodeValue(text));
}

template <typename T>
std::string valueText(const T& value)
{
    // Each value becomes one token without spaces or line breaks. Strings are percent-encoded and
    // bools are written as 0 or 1. Doubles get 17 significant digits so that stod reads back the
    // same double (0.1 is written 0.10000000000000001). Other numbers are written in decimal.
    if constexpr (std::is_same_v<T, std::string>)
        return encodeValue(value);
    else if constexpr (std::is_same_v<T, bool>)
        return value ? "1" : "0";
    else if constexpr (std::is_same_v<T, double>) {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", value);
        return text;
    } else
        return std::to_string(value);
}

template <typename T>
bool readValue(std::string_view text, T& value)
{
    if constexpr (std::is_same_v<T, std::string>) {
        value = decodeValue(text);
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        // Only exactly "0" or "1" is taken; "true" or an empty value fails.
        if (text != "0" && text != "1")
            return false;
        value = text == "1";
        return true;
    } else if constexpr (std::is_same_v<T, double>) {
        try {
            std::size_t used = 0;
            value = std::stod(std::string(text), &used);
            // stod stops at the first character it cannot use, so "1.5x" uses 3 of 4 characters
            // and is rejected; text stod cannot start on at all throws and is rejected too.
            return used == text.size();
        } catch (const std::exception&) {
            return false;
        }
    } else {
        T number{};
        // from_chars on the field's own type rejects out-of-range text: "300" for a std::uint8_t
        // field gives result_out_of_range, and "12x" stops before the end. Either way the value
        // keeps its old contents.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error != std::errc() || end != text.data() + text.size())
            return false;
        value = number;
        return true;
    }
}

// Calls visit(name, field) for every value of a snapshot but its story fields and widgets.
template <typename Snapshot, typename Visit>
void eachValue(Snapshot& s, Visit&& visit)
{
    // The template serves both const snapshots (formatSnapshot) and mutable ones (parseSnapshot),
    // so the written and the read names come from one list.
    visit("screen", s.screen);
    visit("offset", s.offset);
    visit("picture", s.setup.picture);
    visit("pictureSinceBegin", s.setup.pictureSinceBegin);
    visit("music", s.setup.music);
    visit("musicLoops", s.setup.musicLoops);
    visit("loopingSound", s.setup.loopingSound);
    visit("wall", s.wall);
}

} // namespace

std::string encodeValue(const std::string& bytes)
{
    // toPercentEncoding leaves only letters, digits and "-._~" as they are, so a space becomes %20
    // and a newline %0A. Each value therefore stays on one line and never holds the space
    // readValues splits on.
    return QByteArray::fromStdString(bytes).toPercentEncoding().toStdString();
}

std::string decodeValue(std::string_view text)
{
    return QByteArray::fromPercentEncoding(QByteArray(text.data(), static_cast<qsizetype>(text.size())))
        .toStdString();
}

std::optional<std::map<std::string, std::string>> readValues(const std::string& text)
{
    std::map<std::string, std::string> values;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The name ends at the first space and the value is everything after it. An empty line has
        // no space and rejects the whole text. A repeated name rejects it too, since emplace keeps
        // the first and reports false. Text with no lines gives an empty map.
        const std::size_t space = line.find(' ');
        if (space == std::string::npos)
            return std::nullopt;
        if (!values.emplace(line.substr(0, space), line.substr(space + 1)).second)
            return std::nullopt;
    }
    return values;
}

std::optional<std::string> fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives none; an empty file gives an empty string.
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

StorySnapshot takeSnapshot(const MainWindow& window, const std::optional<ShownPage>& page)
{
    const EngineState& state = window.state;
    StorySnapshot s;
    if (page)
        s.page = ShownPage{page->text, page->key};
    s.screen = window.storyWatch.screen();
    s.offset = window.scenario.tell();
    // The field name is ignored here; every story field is copied from the engine state.
    eachStoryField(s.fields, state, [](const char*, auto& to, const auto& from) { to = from; });
    const auto widgets = storyWidgets(window.ui);
    for (std::size_t i = 0; i < storyWidgetCount; ++i)
        s.widgets[i] = {widgets[i]->isHidden(), widgets[i]->isEnabled(), textOf(widgets[i])};
    // A running transition is stored as finished rather than as a mid-way frame: kind 1 is stored
    // as step 21 with kind 0, so a restored screen has no transition running.
    if (s.fields.transitionKind != 0) {
        // The transition's end: the read-on button back, the incoming picture on the stage.
        s.fields.transitionStep = endStep(s.fields.transitionKind);
        s.fields.transitionKind = 0;
        s.widgets[2].hidden = false;
        s.widgets[2].enabled = true;
    }
    s.setup = window.storyWatch.setup();
    // The order decides which wall is kept when several hold: a repeating movie wins over an open
    // one, which wins over a stage changed to no picture file. A snapshot with a wall is still
    // returned.
    if (window.ui.Timer3->enabled())
        s.wall = "a movie repeats on the stage";
    else if (window.MMControl1.isOpen())
        s.wall = "a movie is open on the stage";
    else if (s.setup.pictureSinceBegin && s.setup.picture.empty())
        s.wall = "the stage shows no picture file";
    return s;
}

void restoreSnapshot(MainWindow& window, const StorySnapshot& s, const QImage& beginStage)
{
    // beginStage is used only when the stage has not changed since the story began and a non-null
    // one was given; otherwise the picture file is loaded, and a failure there throws before the
    // scenario or any widget is touched.
    const bool asBegun = !s.setup.pictureSinceBegin && !beginStage.isNull();
    const QImage picture =
        asBegun ? beginStage : platform::ui::loadPicture(window.gameFolder(), s.setup.picture);
    // A failed seek throws before any of the steps below run.
    if (!window.scenario.seek(s.offset))
        throw platform::GameError(platform::text(
            QT_TRANSLATE_NOOP("vnplayer", "The scenario \"%1\" has no line at byte %2"),
            {window.scenario.name(), std::to_string(s.offset)}));
    EngineState& state = window.state;
    // The old screen's transition, repeating timer, movie and sounds are all ended before the
    // widgets and the stage are set.
    state.transitionKind = 0;
    window.ui.Timer3->setEnabled(false);
    if (window.MMControl1.isOpen())
        window.MMControl1.command("Close");
    window.StopAllSound();
    const auto widgets = storyWidgets(window.ui);
    for (std::size_t i = 0; i < storyWidgetCount; ++i) {
        setTextOf(widgets[i], s.widgets[i].text);
        widgets[i]->setHidden(s.widgets[i].hidden);
        widgets[i]->setEnabled(s.widgets[i].enabled);
    }
    window.ui.Picture1->setPicture(picture);
    window.ui.Picture1->refresh();
    // Music is restarted the way it was started, looped or once; an empty name leaves silence, as
    // does an empty looping-sound name.
    if (!s.setup.music.empty())
        s.setup.musicLoops ? window.SoundBGMLoop(s.setup.music) : window.SoundBGM(s.setup.music);
    if (!s.setup.loopingSound.empty())
        window.SoundSELoop(s.setup.loopingSound);
    // Story fields are copied after the sound calls, so whatever those calls change in the engine
    // state, the fields end as the snapshot held them.
    eachStoryField(state, s.fields, [](const char*, auto& to, const auto& from) { to = from; });
    window.storyWatch.restoreSetup(s.setup);
    // Widgets 5 and 6 are the two answer labels; their text goes to the watch with the screen
    // number and the page.
    window.storyWatch.screenRestored(s.screen, s.page, s.widgets[5].text, s.widgets[6].text);
}

std::string formatSnapshot(const StorySnapshot& s)
{
    std::ostringstream out;
    // Lines come in a fixed order: the plain values, then the three page lines only when a page is
    // shown, then the story fields, then widget0 to widget6.
    eachValue(s, [&](const char* name, const auto& value) {
        out << name << ' ' << valueText(value) << '\n';
    });
    if (s.page) {
        out << "pageText " << encodeText(s.page->text) << '\n';
        out << "pageOffset " << s.page->key.offset << '\n';
        out << "pageHash " << s.page->key.lineHash << '\n';
    }
    eachStoryField(s.fields, s.fields, [&](const char* name, const auto& value, const auto&) {
        out << name << ' ' << valueText(value) << '\n';
    });
    for (std::size_t i = 0; i < storyWidgetCount; ++i) {
        const WidgetState& w = s.widgets[i];
        // A widget line holds two flag digits (hidden, then enabled) and the encoded text: a
        // shown, enabled read-on button with no text is "widget2 01 ".
        out << "widget" << i << ' ' << (w.hidden ? 1 : 0) << (w.enabled ? 1 : 0) << ' '
            << encodeText(w.text) << '\n';
    }
    return out.str();
}

std::optional<StorySnapshot> parseSnapshot(const std::string& text)
{
    StorySnapshot s;
    std::optional<std::map<std::string, std::string>> read = readValues(text);
    if (!read)
        return std::nullopt;
    std::map<std::string, std::string>& values = *read;
    // take never stops early on a missing or unreadable value; it clears whole, and the check at
    // the end returns none, so every listed name must be present and readable.
    bool whole = true;
    const auto take = [&](const char* name, auto& value) {
        const auto found = values.find(name);
        whole = whole && found != values.end() && readValue(found->second, value);
    };
    eachValue(s, take);
    eachStoryField(s.fields, s.fields, [&](const char* name, auto& value, auto&) { take(name, value); });
    for (std::size_t i = 0; i < storyWidgetCount; ++i) {
        const auto found = values.find("widget" + std::to_string(i));
        // The value must hold at least the two flag digits and the space; any flag character other
        // than '1' reads as false.
        if (found == values.end() || found->second.size() < 3 || found->second[2] != ' ')
            return std::nullopt;
        const std::string& value = found->second;
        s.widgets[i] = {value[0] == '1', value[1] == '1', decodeText(std::string_view(value).substr(3))};
    }
    // A text without pageText gives a snapshot with no page, as for a choice; with pageText
    // present, pageOffset and pageHash become required through take.
    if (values.count("pageText")) {
        ShownPage page;
        page.text = decodeText(values["pageText"]);
        take("pageOffset", page.key.offset);
        take("pageHash", page.key.lineHash);
        s.page = page;
    }
    // A screen number of 0 counts as damaged, as does any value take could not read.
    if (!whole || s.screen == 0)
        return std::nullopt;
    return s;
}

} // namespace rewinding
