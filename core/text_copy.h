#pragma once
// Copies into a host's text buffer: at most maxChars characters of source, read
// no further than that even when it has no terminator, then a terminator.
#include <cstddef>

inline void copyText(char* dest, const char* source, size_t maxChars) {
    size_t n = 0;
    while (n < maxChars && source[n] != '\0') {
        dest[n] = source[n];
        ++n;
    }
    dest[n] = '\0';
}
