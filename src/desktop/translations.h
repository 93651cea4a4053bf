#pragma once

class QCoreApplication;

namespace desktop {

// The player's own texts, and Qt's (the folder chooser, the buttons of the message boxes),
// in the user's language: Japanese under a Japanese locale, English (the texts as written)
// otherwise. The game's own texts ("ファイルエラー", the menus) are never translated.
void installTranslations(QCoreApplication& application);

} // namespace desktop
