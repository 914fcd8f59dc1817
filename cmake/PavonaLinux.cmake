# Installation on Linux, for prefix /usr: the program where the screen-saver daemons look for
# it, a link on PATH that opens the settings, what xscreensaver and MATE read about it, the
# menu entry with its icon, the manual page, and a Debian package of all of it.
include(GNUInstallDirs)

set(PAVONA_LINUX_DIR ${CMAKE_CURRENT_SOURCE_DIR}/resources/linux)
set(PAVONA_HACK_DIR ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)

# install(TARGETS) keeps stripping and run paths right but cannot rename; the daemons want a
# lower-case name without ".scr".
install(TARGETS Pavona RUNTIME DESTINATION ${PAVONA_HACK_DIR})
# The prefix is the one given at install time.
install(CODE "
    set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    file(RENAME \"\${root}/${PAVONA_HACK_DIR}/Pavona.scr\" \"\${root}/${PAVONA_HACK_DIR}/pavona\")
    file(MAKE_DIRECTORY \"\${root}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK ../${PAVONA_HACK_DIR}/pavona \"\${root}/${CMAKE_INSTALL_BINDIR}/pavona\"
         SYMBOLIC)
")

install(FILES ${PAVONA_LINUX_DIR}/pavona.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(FILES ${PAVONA_LINUX_DIR}/pavona-screensaver.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers RENAME pavona.desktop)
install(FILES ${PAVONA_LINUX_DIR}/pavona.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/resources/pavona.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)

# Who answers for the package. Pavona has no public address of its own yet, so the default
# names its developers at a domain reserved never to exist (RFC 6761) rather than one that
# may reach a stranger; whoever builds a package to hand on names themselves, here or as
# Debian's own tools take it (DEBFULLNAME and DEBEMAIL).
if(NOT "$ENV{DEBFULLNAME}" STREQUAL "" AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
    set(maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
    set(maintainer "The Pavona developers <pavona@pavona.invalid>")
endif()
set(PAVONA_MAINTAINER "${maintainer}" CACHE STRING "Maintainer of the Debian package")

# Debian wants its manual pages and changelog compressed without a time stamp.
find_program(GZIP_PROGRAM gzip REQUIRED)
configure_file(${PAVONA_LINUX_DIR}/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
foreach(source IN ITEMS ${PAVONA_LINUX_DIR}/pavona.6 ${CMAKE_CURRENT_BINARY_DIR}/changelog)
    get_filename_component(name ${source} NAME)
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz
        COMMAND ${GZIP_PROGRAM} -9nc ${source} > ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz
        DEPENDS ${source} VERBATIM)
    list(APPEND PAVONA_COMPRESSED ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(pavona_docs ALL DEPENDS ${PAVONA_COMPRESSED})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/pavona.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PAVONA_LINUX_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pavona)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pavona)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_CONTACT "${PAVONA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen saver that turns the pages of a book of your pictures")
# CPack puts the summary in front of this.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Pavona draws a book of two leaves lying open in 3D and turns a page every
four seconds. Every page shows a picture from a folder of your choice.
It runs under xscreensaver and mate-screensaver; the command pavona opens
its settings.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Mesa's drivers are what the OpenGL library loads; the daemons are what run the saver.
# Qt's extra image plugins read the formats of the AllFormats setting (WebP, TIFF, HEIC, ...).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libgl1-mesa-dri, qt5-image-formats-plugins, kimageformat-plugins")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | mate-screensaver")
include(CPack)
