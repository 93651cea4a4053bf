#pragma once

#include <QtGlobal>
#include <initializer_list>
#include <string>

class QString;

namespace platform {

// The player's own texts (error reports, warnings, usage) in the user's language, through
// Qt's translations (context "vnplayer"). `source` is the whole English text, marked for
// lupdate where it is written with QT_TRANSLATE_NOOP("vnplayer", "..."), with %1 … %9 where
// the arguments go; they are put in after the translation, in one pass, so an argument that
// holds "%1" is left as it is. Texts are never built by joining translated pieces.
std::string text(const char* source, std::initializer_list<std::string> arguments = {});
QString qtext(const char* source, std::initializer_list<std::string> arguments = {});

} // namespace platform
