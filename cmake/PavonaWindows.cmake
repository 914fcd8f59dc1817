# What makes an executable the Windows saver: the GUI subsystem (no console window), the icon
# and version resources, and the ".scr" extension by which Windows finds screen savers.
# Used by the program and by the cross-built checks of its resources.

include(${CMAKE_CURRENT_LIST_DIR}/PavonaVersion.cmake)

function(pavona_windows_executable target version)
    pavona_version_header(${version} versionDirectory)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../resources/pavona.rc)
    target_include_directories(${target} PRIVATE ${versionDirectory})
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON SUFFIX ".scr")
endfunction()

# A saver linked against a static Qt is one file to copy: with MinGW the compiler's run time
# (libstdc++, libgcc, winpthread) goes in too, so that only the system's DLLs are left.
function(pavona_windows_self_contained target)
    if(NOT TARGET Qt5::Core OR NOT MINGW)
        return()
    endif()
    get_target_property(qtType Qt5::Core TYPE)
    if(qtType STREQUAL "STATIC_LIBRARY")
        target_link_options(${target} PRIVATE -static)
    endif()
endfunction()

# The setup program build/Pavona-<version>-setup.exe (target "setup"), made by NSIS's makensis
# from resources/windows/Pavona.nsi. It carries the saver and THIRD-PARTY-NOTICES.txt, which
# scripts/build-windows.sh writes beside it. Without makensis there is no such target.
function(pavona_windows_setup target version)
    find_program(PAVONA_MAKENSIS makensis)
    if(NOT PAVONA_MAKENSIS)
        return()
    endif()
    # Windows' version blocks have four numbers.
    string(REPLACE "." ";" parts "${version}.0.0.0.0")
    list(SUBLIST parts 0 4 parts)
    list(JOIN parts "." fileVersion)
    set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../resources/windows/Pavona.nsi)
    set(setup ${CMAKE_BINARY_DIR}/Pavona-${version}-setup.exe)
    add_custom_command(OUTPUT ${setup}
        COMMAND ${PAVONA_MAKENSIS} -V2 -DVERSION=${version} -DFILE_VERSION=${fileVersion}
                -DSOURCE=${PROJECT_SOURCE_DIR} -DBUILD=$<TARGET_FILE_DIR:${target}>
                -DOUTFILE=${setup} ${script}
        DEPENDS ${target} ${script} ${CMAKE_BINARY_DIR}/THIRD-PARTY-NOTICES.txt
        VERBATIM)
    add_custom_target(setup DEPENDS ${setup})
endfunction()
