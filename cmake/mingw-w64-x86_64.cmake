# Cross-build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix). The
# programs are linked statically, so they need no DLL beside them. Tests run under wine64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VELMORA_WINE NAMES wine64 wine PATHS /usr/lib/wine)
find_program(VELMORA_ENV env)
if(VELMORA_WINE AND VELMORA_ENV)
  # Wine keeps its state in a prefix of this build's own, never in the user's ~/.wine, and
  # without its menu builder it leaves the user's desktop menus alone too. env sets both for
  # every Windows program the build and its tests run (test discovery included), then becomes
  # Wine, so statuses and signals pass through untouched.
  set(VELMORA_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORA_ENV} WINEPREFIX=${VELMORA_WINE_PREFIX}
      WINEDLLOVERRIDES=winemenubuilder.exe=d ${VELMORA_WINE})
endif()
