# Cross build for 32-bit Windows with Debian's mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(PELTA_MINGW_TRIPLE i686-w64-mingw32)
# SSE2 arithmetic, not x87: doubles then round exactly as on x86-64, which the
# engine's two-lane code and its golden output rely on.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
