# What the tests and the benchmarks share: fixtures, folders of pictures, the saver started as
# a process, the X harness, the book probe and screenshots. Built once, linked by both.
find_package(Qt5 REQUIRED COMPONENTS Test)

set(dir ${CMAKE_CURRENT_LIST_DIR})
add_library(pavona_testsupport STATIC
    ${dir}/BookProbe.cpp ${dir}/DaemonUser.cpp ${dir}/FolderPages.cpp ${dir}/FolderSetting.cpp ${dir}/HelperProcesses.cpp ${dir}/MessageLog.cpp ${dir}/OwnFolder.cpp ${dir}/PageInk.cpp ${dir}/PhotoLibrary.cpp
    ${dir}/PictureFixtures.cpp ${dir}/SaverProcess.cpp ${dir}/Screenshot.cpp ${dir}/StallingMount.cpp ${dir}/XHarness.cpp
    ${dir}/XvfbServer.cpp)
target_include_directories(pavona_testsupport PUBLIC ${dir})
target_link_libraries(pavona_testsupport PUBLIC pavona_core Qt5::Test X11::xcb X11::xcb_xtest)
target_compile_definitions(pavona_testsupport PRIVATE
    PAVONA_EXECUTABLE="$<TARGET_FILE:Pavona>"
    PAVONA_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
    PAVONA_STALLFS="${dir}/stallfs.py")
add_dependencies(pavona_testsupport Pavona)
