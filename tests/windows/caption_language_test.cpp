// The caption language from the C runtime's locale, as a Windows user sets it:
// msvcrt names it "Russian_Russia.1251" and the like. ctest runs each case under
// wine with the locale given in LC_ALL (see CMakeLists.txt).
#include <clocale>
#include <string>

#include <gtest/gtest.h>

#include "caption_language.h"

namespace {

TEST(CaptionLanguage, RussianUserGetsTheEngravedCaptions) {
    EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, "")).rfind("Russian", 0), 0u);
    std::setlocale(LC_CTYPE, "C");
    EXPECT_EQ(caption::userDefaultLanguage(), caption::kRussian);
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
}

TEST(CaptionLanguage, OtherUsersGetTheEnglishOverlay) {
    EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, "")).rfind("German", 0), 0u);
    std::setlocale(LC_CTYPE, "C");
    EXPECT_EQ(caption::userDefaultLanguage(), caption::kEnglish);
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
}

}  // namespace
