/*
 * Picks the default caption language by briefly switching the character-type locale to the user's
 * own and reading its name.
 */
#include "caption_language.h"

#include <clocale>
#include <cstring>
#include <string>

namespace caption {

bool isRussianLocaleName(const char* name) {
    if (name == nullptr) return false;
    if (std::strncmp(name, "Russian", 7) == 0) return true;
    if (std::strncmp(name, "ru", 2) != 0) return false;
    // A longer code that begins with ru, such as run, isn't Russian.
    const char next = name[2];
    return next == '\0' || next == '_' || next == '.' || next == '@';
}

float userDefaultLanguage() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    // The name lives in the library's buffer, which the next call overwrites.
    const std::string previous = current != nullptr ? current : "C";
    const char* user = std::setlocale(LC_CTYPE, "");
    // Tested before the restore; a failed query returns null and gives English.
    const bool russian = isRussianLocaleName(user);
    std::setlocale(LC_CTYPE, previous.c_str());
    return russian ? kRussian : kEnglish;
}

}  // namespace caption
