/*
 * Builds an ordered list of soundfont files to try, best first, plus warnings for wished files
 * that cannot be used. The three wishes are checked first, in option, environment, configuration
 * order. Then come known General MIDI names in the system folders, then every other .sf2 or .sf3
 * file there, sorted by file name. addOnce drops repeats, so a file keeps the place it was first
 * found. Filesystem calls use the error_code forms, so a failing check or folder is skipped
 * instead of throwing.
 */
#include "desktop/soundfont_choice.h"

#include "platform/text.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace desktop {

namespace {

// The extension is lowercased first, so "piano.SF2" matches. Each char is passed to tolower as
// unsigned char, so bytes above 127 stay in its defined range. Only the name is checked here; the
// contents are not.
bool hasSoundfontExtension(const fs::path& file)
{
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".sf2" || extension == ".sf3";
}

// A linear search on path equality, so the first position a file was added at is the one it keeps.
void addOnce(std::vector<fs::path>& list, const fs::path& file)
{
    if (std::find(list.begin(), list.end(), file) == list.end())
        list.push_back(file);
}

// Why a chosen file cannot be used, or nothing.
std::optional<std::string> problemWith(const fs::path& file, const std::string& chosenBy)
{
    // With the error_code overload, a failure to check (for example, no permission) counts as
    // "does not exist" rather than throwing.
    std::error_code error;
    if (!fs::exists(file, error)) {
        return platform::text(QT_TRANSLATE_NOOP("vnplayer", "the soundfont '%1' (%2) does not exist; "
                                                            "looking for another"),
                              {file.string(), chosenBy});
    }
    if (!isSoundfont(file)) {
        return platform::text(QT_TRANSLATE_NOOP("vnplayer", "'%1' (%2) is not a soundfont; "
                                                            "looking for another"),
                              {file.string(), chosenBy});
    }
    return std::nullopt;
}

} // namespace

// Reads the first 12 bytes: "RIFF" at 0..3 and the form type "sfbk" at 8..11; bytes 4..7 hold the
// chunk size and are not checked. A file that cannot be opened or is shorter than 12 bytes gives
// false.
bool isSoundfont(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    char header[12] = {};
    if (!in.read(header, sizeof header))
        return false;
    return std::string_view(header, 4) == "RIFF" && std::string_view(header + 8, 4) == "sfbk";
}

SoundfontChoice chooseSoundfonts(const SoundfontWishes& wishes,
                                 const std::vector<fs::path>& systemFolders)
{
    SoundfontChoice choice;
    // Wishes in priority order, each paired with the label that names it in a warning.
    const std::pair<const std::optional<fs::path>*, std::string> chosen[] = {
        {&wishes.option, "--soundfont"},
        {&wishes.environment, "VNPLAYER_SOUNDFONT"},
        {&wishes.configured,
         platform::text(QT_TRANSLATE_NOOP("vnplayer", "the soundfont in the configuration"))},
    };
    for (const auto& [file, by] : chosen) {
        // An unset or empty wish is skipped silently, with no warning.
        if (!*file || (*file)->empty())
            continue;
        if (const std::optional<std::string> problem = problemWith(**file, by))
            choice.warnings.push_back(*problem);
        else
            addOnce(choice.candidates, **file);
    }
    // Names form the outer loop, so default-GM in any folder comes before FluidR3_GM in any
    // folder. With the default folders, the order is sf2/default-GM.sf2, sf2/default-GM.sf3,
    // sf3/default-GM.sf2, sf3/default-GM.sf3, then FluidR3_GM the same way.
    for (const char* name : {"default-GM", "FluidR3_GM", "TimGM6mb"}) {
        for (const fs::path& folder : systemFolders) {
            for (const char* extension : {".sf2", ".sf3"}) {
                const fs::path file = folder / (std::string(name) + extension);
                std::error_code error;
                if (fs::exists(file, error))
                    addOnce(choice.candidates, file);
            }
        }
    }
    std::vector<fs::path> others;
    for (const fs::path& folder : systemFolders) {
        std::error_code error;
        // A folder that is missing or fails to open, or fails while advancing, ends that folder's
        // scan only.
        for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator();
             it.increment(error)) {
            if (hasSoundfontExtension(it->path()))
                others.push_back(it->path());
        }
    }
    // Sorted by file name alone, across folders; two files with the same name in different folders
    // have no set order between them, and both are kept.
    std::sort(others.begin(), others.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    for (const fs::path& file : others)
        addOnce(choice.candidates, file);
    return choice;
}

} // namespace desktop
