# Cross-compiling for Windows x64 with Debian's mingw-w64 (g++ 12, posix threads). Used by the
# Windows toolchain build (tools/windows-toolchain/build.sh) for Qt and its companions, and by
# the Windows build of the app itself. TAVRINE_WINDOWS_QT_PREFIX, when set, is searched too.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)

# Tried by try_compile and the Qt configuration: keep the prefix variable visible to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAVRINE_WINDOWS_QT_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
if(TAVRINE_WINDOWS_QT_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${TAVRINE_WINDOWS_QT_PREFIX})
elseif(DEFINED ENV{TAVRINE_WINDOWS_QT_PREFIX})
    list(APPEND CMAKE_FIND_ROOT_PATH $ENV{TAVRINE_WINDOWS_QT_PREFIX})
endif()
# Programs (the host's Qt tools among them) from the host; libraries, headers and packages only
# from the Windows roots, so nothing of Linux slips into a Windows link.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
