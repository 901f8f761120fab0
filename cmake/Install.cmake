# `cmake --install`: the program, its translations, manual page and what a
# Linux desktop needs to show it (launcher entry, icons, AppStream metainfo);
# `cpack -G DEB` wraps the same files into a Debian package.
include(GNUInstallDirs)

set(SHELFWISE_APP_ID org.tallowby.shelfwise)

install(TARGETS shelfwise RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (cpack, `cmake --install --strip`) also drops what
# Debian's dh_strip drops beyond the symbols: the compilers' ident strings
# (.comment) and bare .note sections.
if(CMAKE_OBJCOPY)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            foreach(f ${CMAKE_INSTALL_BINDIR}/shelfwise ${CMAKE_INSTALL_LIBEXECDIR}/shelfwise/shelfwise-pdfprobe)
                execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${f}\")
            endforeach()
        endif()")
endif()
install(FILES packaging/${SHELFWISE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${SHELFWISE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 48 64 128 256)
    install(FILES packaging/icons/${size}/shelfwise.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The translations lrelease writes beside the executable.
file(GLOB installTsFiles CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/translations/*.ts)
foreach(ts ${installTsFiles})
    get_filename_component(base ${ts} NAME_WE)
    install(FILES ${CMAKE_BINARY_DIR}/bin/${base}.qm DESTINATION ${CMAKE_INSTALL_DATADIR}/shelfwise/translations
            OPTIONAL)
endforeach()

# The manual page, made from the program's own --help and that of each
# command, and the package's changelog, both compressed as a Debian system
# keeps them (gzip -n: no name or time stamp, so a rebuild gives the same
# bytes). Without gzip they are installed as they are.
find_program(SHELFWISE_GZIP gzip)
function(shelfwise_compressed file out)
    if(SHELFWISE_GZIP)
        add_custom_command(OUTPUT ${file}.gz
            COMMAND ${SHELFWISE_GZIP} -9nc ${file} > ${file}.gz
            DEPENDS ${file} VERBATIM)
        set(${out} ${file}.gz PARENT_SCOPE)
    else()
        set(${out} ${file} PARENT_SCOPE)
    endif()
endfunction()

add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/shelfwise.1
    COMMAND ${CMAKE_COMMAND} -DBINARY=$<TARGET_FILE:shelfwise> -DOUTPUT=${CMAKE_BINARY_DIR}/shelfwise.1
            -DCHANGELOG=${PROJECT_SOURCE_DIR}/packaging/debian/changelog
            -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    DEPENDS shelfwise ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
    COMMENT "Writing the manual page shelfwise.1")
shelfwise_compressed(${CMAKE_BINARY_DIR}/shelfwise.1 manPage)
configure_file(packaging/debian/changelog ${CMAKE_BINARY_DIR}/doc/changelog COPYONLY)
shelfwise_compressed(${CMAKE_BINARY_DIR}/doc/changelog changelog)
add_custom_target(manpage ALL DEPENDS ${manPage} ${changelog})
install(FILES ${manPage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The licence of the program and of the outside data it carries, and its history.
install(FILES packaging/debian/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/shelfwise)

set(CPACK_PACKAGE_NAME shelfwise)
set(CPACK_PACKAGE_VENDOR Tallowby)
set(CPACK_PACKAGE_CONTACT "Shelfwise developers <shelfwise@tallowby.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-panel file manager for the Sony Readers PRS-650 and PRS-T")
# The long description as dpkg shows it: lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION "Copies, moves, renames and deletes books between a Sony Reader PRS-650
or PRS-T1/T2/T3 and the computer, rebuilds the reader's collections from its
folders, shows author and title of FB2, EPUB and LRF books and converts FB2
books to EPUB or LRF. Headless commands do the same jobs from scripts.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY shelfwise)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Library dependencies (Qt, zlib, libxml2, poppler, SQLite) are read from the
# binaries by dpkg-shlibdeps, with their versions; only the platform plugin,
# loaded and not linked, is named by hand, so that Depends names each package
# once. Without dpkg-shlibdeps the libraries are named here instead.
find_program(SHELFWISE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(SHELFWISE_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6core6, libqt6gui6, libqt6widgets6, libqt6xml6, libqt6dbus6, \
qt6-qpa-plugins, zlib1g, libxml2, libpoppler-qt6-3, libsqlite3-0")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udisks2, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fbreader, calibre")
set(CPACK_STRIP_FILES ON)
include(CPack)
