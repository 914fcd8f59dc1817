# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 toolchain.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PAVONA_MINGW_PREFIX x86_64-w64-mingw32)
# The posix-threads compilers where they are installed: the static Qt for Windows is built with
# them, and the program must link the same C++ run time.
if(EXISTS /usr/bin/${PAVONA_MINGW_PREFIX}-g++-posix)
    set(CMAKE_C_COMPILER ${PAVONA_MINGW_PREFIX}-gcc-posix)
    set(CMAKE_CXX_COMPILER ${PAVONA_MINGW_PREFIX}-g++-posix)
else()
    set(CMAKE_C_COMPILER ${PAVONA_MINGW_PREFIX}-gcc)
    set(CMAKE_CXX_COMPILER ${PAVONA_MINGW_PREFIX}-g++)
endif()
set(CMAKE_RC_COMPILER ${PAVONA_MINGW_PREFIX}-windres)
# Added to what the command line gives, such as the folder of a Qt built for Windows.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${PAVONA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
