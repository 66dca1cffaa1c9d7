#pragma once
// The default caption language, taken from the user's default locale.

namespace caption {

constexpr float kRussian = 0.0f;   // the panel's engraved captions alone
constexpr float kEnglish = 1.0f;   // the English overlay on top

// True for a Russian locale name: "Russian..." as Windows run-time libraries name
// it, or the language code "ru" alone or followed by a territory, codeset or
// modifier ("ru_RU.UTF-8", "ru.UTF-8", "ru@...") as glibc names it.
bool isRussianLocaleName(const char* name);

// Asks the run-time library for the user's default character-type locale and
// puts the previous setting back at once, so that the host sees no change.
float userDefaultLanguage();

}  // namespace caption
