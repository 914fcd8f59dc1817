# What makes an executable the Windows saver: the GUI subsystem (no console window), the icon
# and version resources, and the ".scr" extension by which Windows finds screen savers.
# Used by the program and by the cross-built checks of its resources.
function(pavona_windows_executable target)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../resources/pavona.rc)
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON SUFFIX ".scr")
endfunction()
