# One static library a folder of the program. The floors run one way: a library links only the
# libraries below it, named in DEPENDS.
#   pavona_library(name SOURCES ... [LINUX ...] [WINDOWS ...] [DEPENDS ...] [LINKS ...])
# SOURCES build everywhere, LINUX and WINDOWS on that system only. Every source that a Windows
# build compiles is recorded in the global property PAVONA_WINDOWS_SOURCES, relative to the
# project's folder, so that the checks that compile it with MinGW-w64 take the same list.
function(pavona_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINUX;WINDOWS;DEPENDS;LINKS" ${ARGN})
    set(sources ${ARG_SOURCES})
    if(WIN32)
        list(APPEND sources ${ARG_WINDOWS})
    else()
        list(APPEND sources ${ARG_LINUX})
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} ${ARG_LINKS})
    if(CMAKE_COMPILER_IS_GNUCXX OR CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        target_compile_options(${name} PRIVATE -Wall -Wextra)
    endif()
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    foreach(source ${ARG_SOURCES} ${ARG_WINDOWS})
        set_property(GLOBAL APPEND PROPERTY PAVONA_WINDOWS_SOURCES ${folder}/${source})
    endforeach()
endfunction()
