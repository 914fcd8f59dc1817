# Checks of the Windows build that run on this Linux machine. The Win32 layer and the
# executable's resources are cross-built with MinGW-w64 (win32/) and run under Wine; the
# sources that a Windows build compiles are compiled with the cross compiler against Qt 5's
# headers. The program itself, linked for Windows by scripts/build-windows.sh against a static
# Qt built here, is run by Wine as Windows runs a saver (tst_windows).

set(PAVONA_WINDOWS_SAVER "" CACHE FILEPATH
    "The Windows Pavona.scr (from scripts/build-windows.sh) for the Wine tests; empty: none")

# The posix-threads compiler first, as the saver itself is built with it: the win32-threads one
# has no std::thread or std::mutex.
find_program(PAVONA_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++)
find_program(PAVONA_MINGW_WINDRES x86_64-w64-mingw32-windres)
find_program(PAVONA_WINE NAMES wine64 wine PATHS /usr/lib/wine)
find_program(PAVONA_WINESERVER NAMES wineserver PATHS /usr/lib/wine)

set(PAVONA_SKIP_CODE 77)
function(pavona_skipped_test name reason)
    add_test(NAME ${name} COMMAND sh -c "echo 'SKIPPED: ${reason}'; exit ${PAVONA_SKIP_CODE}")
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE ${PAVONA_SKIP_CODE})
endfunction()

# The Windows icon shows the same picture as the window icon elsewhere.
pavona_qtest(WindowsIconTest
    SOURCES WindowsIconTest.cpp ${PROJECT_SOURCE_DIR}/resources/pavona.qrc)
target_compile_definitions(WindowsIconTest PRIVATE
    PAVONA_ICON_FILE="${PROJECT_SOURCE_DIR}/resources/pavona.ico")

if(NOT PAVONA_MINGW_CXX OR NOT PAVONA_MINGW_WINDRES)
    set(reason "the MinGW-w64 cross compiler (x86_64-w64-mingw32-g++, -windres) is missing")
    pavona_skipped_test(win32.compiles ${reason})
    pavona_skipped_test(win32.Win32Saver ${reason})
    pavona_skipped_test(win32.resources ${reason})
    pavona_skipped_test(tst_windows ${reason})
    pavona_skipped_test(tst_setup ${reason})
    return()
endif()

# Every source that a Windows build compiles, as the program's libraries list them.
get_property(windowsSources GLOBAL PROPERTY PAVONA_WINDOWS_SOURCES)
get_target_property(programSources Pavona SOURCES)
list(FILTER programSources INCLUDE REGEX "\\.cpp$")
list(APPEND windowsSources ${programSources})
set(qtFlags)
foreach(module Core Gui Widgets Concurrent)
    get_target_property(directories Qt5::${module} INTERFACE_INCLUDE_DIRECTORIES)
    get_target_property(definitions Qt5::${module} INTERFACE_COMPILE_DEFINITIONS)
    list(TRANSFORM directories PREPEND -I)
    list(TRANSFORM definitions PREPEND -D)
    list(APPEND qtFlags ${directories} ${definitions})
endforeach()
# Qt's headers only: this machine's other system headers would hide MinGW-w64's.
list(FILTER qtFlags INCLUDE REGEX "^-D|qt5")
list(REMOVE_DUPLICATES qtFlags)
foreach(source ${windowsSources})
    # Qt's Linux headers declare exports that MinGW-w64 reads as DLL imports it warns about.
    add_test(NAME win32.compiles.${source}
             COMMAND ${PAVONA_MINGW_CXX} -std=c++17 -fsyntax-only -Wall -Wextra -Wno-attributes
                     -I${PROJECT_SOURCE_DIR} ${qtFlags} ${PROJECT_SOURCE_DIR}/${source})
endforeach()

include(ExternalProject)
set(win32Build ${CMAKE_CURRENT_BINARY_DIR}/win32)
ExternalProject_Add(win32_checks
    SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/win32
    BINARY_DIR ${win32Build}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
               -DCMAKE_BUILD_TYPE=Release
               -DPAVONA_VERSION=${PROJECT_VERSION}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${win32Build}/Win32SaverTest.exe ${win32Build}/ResourceTest.scr
                     ${win32Build}/SaverHost.exe)

if(NOT PAVONA_WINE OR NOT PAVONA_WINESERVER)
    set(reason "Wine (wine64, wineserver) is missing")
    pavona_skipped_test(win32.Win32Saver ${reason})
    pavona_skipped_test(win32.resources ${reason})
    pavona_skipped_test(tst_windows ${reason})
    pavona_skipped_test(tst_setup ${reason})
    return()
endif()
set(runWine ${PAVONA_WITH_XVFB} ${CMAKE_CURRENT_SOURCE_DIR}/win32/run-wine.sh ${PAVONA_WINE}
            ${PAVONA_WINESERVER})
add_test(NAME win32.Win32Saver COMMAND ${runWine} ${win32Build}/Win32SaverTest.exe)
add_test(NAME win32.resources
         COMMAND ${runWine} ${win32Build}/ResourceTest.scr
                 ${PROJECT_SOURCE_DIR}/resources/pavona.ico)
set_tests_properties(win32.Win32Saver win32.resources PROPERTIES TIMEOUT 120)

if(NOT PAVONA_WINDOWS_SAVER)
    set(reason "no Windows Pavona.scr given (PAVONA_WINDOWS_SAVER)")
    pavona_skipped_test(win32.saverFile ${reason})
    pavona_skipped_test(win32.thirdPartyNotices ${reason})
    pavona_skipped_test(win32.buildScript ${reason})
    pavona_skipped_test(tst_windows ${reason})
    pavona_skipped_test(tst_setup ${reason})
    return()
endif()
add_test(NAME win32.saverFile
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/win32/check-saver-file.sh ${PAVONA_WINDOWS_SAVER})
# What scripts/build-windows.sh puts beside the saver.
get_filename_component(windowsBuild ${PAVONA_WINDOWS_SAVER} DIRECTORY)
set(PAVONA_WINDOWS_SETUP ${windowsBuild}/Pavona-${PROJECT_VERSION}-setup.exe)
add_test(NAME win32.buildScript
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/win32/check-build-script.sh ${PROJECT_SOURCE_DIR})
add_test(NAME win32.thirdPartyNotices
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/win32/check-notices.sh
                 ${windowsBuild}/THIRD-PARTY-NOTICES.txt)
# A suite that runs Windows programs under Wine (WineSession) with the test's prefix or fresh
# ones; one Wine suite at a time, as Wine is slow to start and the machine is small. Further
# arguments are the suite's test properties.
function(pavona_wine_qtest name)
    pavona_qtest(${name}
        SOURCES ${name}.cpp WineSession.cpp
        LIBRARIES pavona_testsupport
        PROPERTIES RESOURCE_LOCK wine-prefix ${ARGN})
    target_compile_definitions(${name} PRIVATE
        PAVONA_WINDOWS_SAVER="${PAVONA_WINDOWS_SAVER}"
        PAVONA_WINE="${PAVONA_WINE}"
        PAVONA_WINESERVER="${PAVONA_WINESERVER}"
        PAVONA_WINE_PREFIX="${CMAKE_CURRENT_BINARY_DIR}/wine-prefix")
endfunction()

# Every test shares one Wine prefix, which takes most of a minute to make. The time-out is the
# whole suite's.
pavona_wine_qtest(tst_windows TIMEOUT 2700 ENVIRONMENT QTEST_FUNCTION_TIMEOUT=600000)
target_compile_definitions(tst_windows PRIVATE PAVONA_SAVER_HOST="${win32Build}/SaverHost.exe")
add_dependencies(tst_windows win32_checks)

# The setup program and its uninstaller, each test in a fresh Wine prefix of its own.
pavona_wine_qtest(tst_setup TIMEOUT 1800 ENVIRONMENT QTEST_FUNCTION_TIMEOUT=540000)
target_compile_definitions(tst_setup PRIVATE
    PAVONA_WINDOWS_SETUP="${PAVONA_WINDOWS_SETUP}" PAVONA_VERSION="${PROJECT_VERSION}")
