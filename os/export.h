#pragma once
// Marks the few functions a shared library exports; everything else is built hidden.
#if defined(_WIN32)
#define OS_EXPORT __declspec(dllexport)
#else
#define OS_EXPORT __attribute__((visibility("default")))
#endif
