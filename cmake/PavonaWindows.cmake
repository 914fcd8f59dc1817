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

# Qt's image-format plugins built apart from the Qt that they extend (scripts/build-windows.sh
# builds WebP and TIFF from third_party/qtimageformats into a folder of their own): every
# static plugin in that folder is linked into the target and imported, by the class name that
# its module file records. Empty: none.
set(PAVONA_QT_IMAGE_FORMATS "" CACHE PATH
    "Build folder of Qt's image-format module, whose static plugins the saver links")
function(pavona_windows_image_plugins target)
    if(NOT PAVONA_QT_IMAGE_FORMATS)
        return()
    endif()
    file(GLOB modules ${PAVONA_QT_IMAGE_FORMATS}/mkspecs/modules-inst/qt_plugin_*.pri)
    if(NOT modules)
        message(FATAL_ERROR "No plugins in ${PAVONA_QT_IMAGE_FORMATS}")
    endif()
    set(imports "#include <QtPlugin>\n")
    foreach(module ${modules})
        file(STRINGS ${module} classLine REGEX "\\.CLASS_NAME = ")
        file(STRINGS ${module} typeLine REGEX "\\.TYPE = ")
        string(REGEX REPLACE ".*= *" "" class "${classLine}")
        string(REGEX REPLACE ".*= *" "" type "${typeLine}")
        string(REGEX REPLACE ".*qt_plugin_(.*)\\.pri$" "\\1" name "${module}")
        set(library ${PAVONA_QT_IMAGE_FORMATS}/plugins/${type}/lib${name}.a)
        if(NOT EXISTS ${library})
            message(FATAL_ERROR "${module} names ${library}, which is missing")
        endif()
        target_link_libraries(${target} PRIVATE ${library})
        string(APPEND imports "Q_IMPORT_PLUGIN(${class})\n")
    endforeach()
    # The plugins use Qt's own copy of zlib and its image classes: Qt comes after them.
    target_link_libraries(${target} PRIVATE Qt5::Gui Qt5::Core)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/ImageFormatPlugins.cpp "${imports}")
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/ImageFormatPlugins.cpp)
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
