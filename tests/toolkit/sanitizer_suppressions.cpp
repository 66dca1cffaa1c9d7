// LeakSanitizer reports what fontconfig allocates once per process when cairo
// first selects a font and never frees; that memory is the library's, not ours.
#if defined(__SANITIZE_ADDRESS__)
#define TOOLKIT_TEST_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOOLKIT_TEST_LSAN 1
#endif
#endif

#ifdef TOOLKIT_TEST_LSAN
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
