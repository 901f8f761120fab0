# cmake --install into ROOT, then check what a desktop finds there.

include(${CMAKE_CURRENT_LIST_DIR}/checkrun.cmake)

function(need_tool var name package)
    find_program(${var} ${name})
    if(NOT ${var})
        message(FATAL_ERROR "${name} is missing: apt-get install ${package} (./shelfwise.sh test installs it)")
    endif()
endfunction()

file(REMOVE_RECURSE ${ROOT})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${ROOT})

foreach(f bin/shelfwise
          share/applications/${APP_ID}.desktop
          share/metainfo/${APP_ID}.metainfo.xml
          share/icons/hicolor/48x48/apps/shelfwise.png
          share/icons/hicolor/256x256/apps/shelfwise.png
          share/man/man1/shelfwise.1.gz
          share/doc/shelfwise/copyright
          share/doc/shelfwise/changelog.gz
          share/shelfwise/translations/shelfwise_ru.qm)
    if(NOT EXISTS ${ROOT}/${f})
        message(FATAL_ERROR "not installed: ${f}")
    endif()
endforeach()

run(${ROOT}/bin/shelfwise --version)
if(NOT out STREQUAL "shelfwise ${VERSION}\n")
    message(FATAL_ERROR "installed shelfwise --version said: ${out}")
endif()

# The validators, hints included: a hint today is a warning of a later version.
need_tool(DESKTOP_FILE_VALIDATE desktop-file-validate desktop-file-utils)
run(${DESKTOP_FILE_VALIDATE} ${ROOT}/share/applications/${APP_ID}.desktop)
if(NOT out STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate:\n${out}")
endif()
need_tool(APPSTREAMCLI appstreamcli appstream)
run(${APPSTREAMCLI} validate --pedantic --no-net ${ROOT}/share/metainfo/${APP_ID}.metainfo.xml)
if(NOT out MATCHES "^[^\n]*Validation was successful[^\n]*\n?$")
    message(FATAL_ERROR "appstreamcli validate --pedantic:\n${out}")
endif()

# The manual page: clean for mandoc's checker and for man, and it tells of
# every command with its options, the exit codes and the environment.
set(manPage ${ROOT}/share/man/man1/shelfwise.1.gz)
need_tool(MANDOC mandoc mandoc)
execute_process(COMMAND ${MANDOC} -Tlint -Wall ${manPage} RESULT_VARIABLE rc OUTPUT_VARIABLE lint ERROR_VARIABLE lintErr)
if(NOT rc EQUAL 0 OR NOT "${lint}${lintErr}" STREQUAL "")
    message(FATAL_ERROR "mandoc -Tlint (${rc}):\n${lint}${lintErr}")
endif()
find_program(MAN man)
if(MAN)
    execute_process(COMMAND ${MAN} --warnings -l ${manPage}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
    if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
        message(FATAL_ERROR "man shelfwise.1 (${rc}): ${warnings}\n${page}")
    endif()
endif()
execute_process(COMMAND ${MANDOC} -Tascii ${manPage} OUTPUT_VARIABLE page)
string(ASCII 8 backspace)
string(REGEX REPLACE ".${backspace}" "" page "${page}")
foreach(expected "NAME" "SYNOPSIS" "DESCRIPTION" "OPTIONS" "COMMANDS" "EXIT STATUS" "ENVIRONMENT" "FILES"
                 "PRS-T1" "shelfwise convert" "--lrf" "shelfwise sort" "--criteria" "shelfwise collections"
                 "--plan" "SHELFWISE_PDFPROBE" "TMPDIR" "LANG" "shelfwise.conf" "shelfwise/history/")
    string(FIND "${page}" "${expected}" at)
    if(at LESS 0)
        message(FATAL_ERROR "the manual page lacks '${expected}':\n${page}")
    endif()
endforeach()
# The sections in the usual order.
set(last -1)
foreach(section NAME SYNOPSIS DESCRIPTION OPTIONS COMMANDS "EXIT STATUS" ENVIRONMENT FILES)
    string(FIND "${page}" "\n${section}\n" at)
    if(at LESS last)
        message(FATAL_ERROR "section ${section} is out of order in the manual page:\n${page}")
    endif()
    set(last ${at})
endforeach()
message(STATUS "installed into ${ROOT}: validators and --version passed")
