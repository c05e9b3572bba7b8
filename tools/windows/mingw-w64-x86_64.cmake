# Cross-compiling for 64-bit Windows with Debian's mingw-w64 compilers. The -posix variant
# is required: the -win32 one has no std::thread or std::mutex, which the imaging code uses.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAPESTRA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAPESTRA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAPESTRA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TAPESTRA_MINGW_PREFIX}-windres)
set(CMAKE_AR ${TAPESTRA_MINGW_PREFIX}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TAPESTRA_MINGW_PREFIX}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the mingw sysroot and from TAPESTRA_WINDOWS_PREFIX, where
# tools/windows/build.sh installs what Debian does not ship for mingw (a root of its own, so
# that paths inside it are not re-rooted under the sysroot); programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TAPESTRA_MINGW_PREFIX})
if(TAPESTRA_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${TAPESTRA_WINDOWS_PREFIX})
endif()
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAPESTRA_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The tests run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
