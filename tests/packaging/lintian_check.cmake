# Debian's own checker on the package that packaging_deb built into ROOT:
# no error and no warning; in a release build also none of the hardening
# notes (a debug build is not hardened) and no section a stripped binary
# should not carry.

find_program(LINTIAN lintian)
if(NOT LINTIAN)
    # SKIP_REGULAR_EXPRESSION of the test.
    message("lintian is missing: apt-get install lintian (./shelfwise.sh test installs it); package not checked")
    return()
endif()

file(GLOB debs ${ROOT}/shelfwise_*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one shelfwise_*.deb in ${ROOT} (made by packaging_deb), found: ${debs}")
endif()

# Exit status 2 is lintian's own failure; 1 only says that tags were found,
# which are judged below.
execute_process(COMMAND ${LINTIAN} --pedantic -E -I --tag-display-limit 0 ${debs}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT (rc EQUAL 0 OR rc EQUAL 1))
    message(FATAL_ERROR "lintian failed (${rc}):\n${out}${err}")
endif()
message("${out}")

set(refused "^[EW]: ")
if(BUILD_TYPE STREQUAL "Release")
    set(refused "^([EW]: |I: .*(hardening-no-|binary-has-unneeded-section))")
endif()
string(REPLACE "\n" ";" lines "${out}")
set(bad "")
foreach(line IN LISTS lines)
    if(line MATCHES "${refused}")
        string(APPEND bad "${line}\n")
    endif()
endforeach()
if(NOT bad STREQUAL "")
    message(FATAL_ERROR "lintian on ${debs}:\n${bad}")
endif()
message(STATUS "lintian --pedantic -E -I on ${debs}: no error, no warning")
