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
          share/man/man1/shelfwise.1
          share/shelfwise/translations/shelfwise_ru.qm)
    if(NOT EXISTS ${ROOT}/${f})
        message(FATAL_ERROR "not installed: ${f}")
    endif()
endforeach()

run(${ROOT}/bin/shelfwise --version)
if(NOT out STREQUAL "shelfwise ${VERSION}\n")
    message(FATAL_ERROR "installed shelfwise --version said: ${out}")
endif()

need_tool(DESKTOP_FILE_VALIDATE desktop-file-validate desktop-file-utils)
run(${DESKTOP_FILE_VALIDATE} ${ROOT}/share/applications/${APP_ID}.desktop)
need_tool(APPSTREAMCLI appstreamcli appstream)
run(${APPSTREAMCLI} validate --no-net ${ROOT}/share/metainfo/${APP_ID}.metainfo.xml)
# The manual page: formatted by man without a warning, and listing the options.
find_program(MAN man)
if(MAN)
    execute_process(COMMAND ${MAN} --warnings -l ${ROOT}/share/man/man1/shelfwise.1
                    RESULT_VARIABLE rc OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
    if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "" OR NOT page MATCHES "version")
        message(FATAL_ERROR "man shelfwise.1 (${rc}): ${warnings}\n${page}")
    endif()
endif()
message(STATUS "installed into ${ROOT}: validators and --version passed")
