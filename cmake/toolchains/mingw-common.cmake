# What both Windows cross builds share: Debian's mingw-w64 compilers (the posix
# thread variant: std::mutex needs it), static linking so that the DLL needs only
# system DLLs, and the cross libraries. The toolchain file that includes this sets
# CMAKE_SYSTEM_PROCESSOR and PELTA_MINGW_TRIPLE first.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${PELTA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PELTA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PELTA_MINGW_TRIPLE}-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# The cross libraries: Debian's mingw sysroot, and the build-local prefix the
# Windows set-up script installs libpng into (PELTA_WIN_PREFIX).
set(CMAKE_FIND_ROOT_PATH /usr/${PELTA_MINGW_TRIPLE})
if(PELTA_WIN_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${PELTA_WIN_PREFIX})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PELTA_WIN_PREFIX)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ZLIB_USE_STATIC_LIBS ON)

# ctest runs the cross-built test programs under wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
