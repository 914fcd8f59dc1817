# Writes PavonaVersion.h into the current binary folder from a version "major[.minor[.patch
# [.tweak]]]" (missing parts are 0) and returns that folder in outDirectory. The program's
# --version and the Windows version block read it.
function(pavona_version_header version outDirectory)
    string(REPLACE "." ";" parts "${version}.0.0.0.0")
    list(GET parts 0 PAVONA_VERSION_MAJOR)
    list(GET parts 1 PAVONA_VERSION_MINOR)
    list(GET parts 2 PAVONA_VERSION_PATCH)
    list(GET parts 3 PAVONA_VERSION_TWEAK)
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../resources/PavonaVersion.h.in
                   ${CMAKE_CURRENT_BINARY_DIR}/PavonaVersion.h @ONLY)
    set(${outDirectory} ${CMAKE_CURRENT_BINARY_DIR} PARENT_SCOPE)
endfunction()
