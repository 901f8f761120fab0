# Writes the manual page shelfwise.1 from the program's own --help text, so
# the two never disagree.
#   cmake -DBINARY=path/to/shelfwise -DOUTPUT=shelfwise.1 -P ManPage.cmake

# A sanitizer build's leak report at exit would fail the step for nothing.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
execute_process(COMMAND ${BINARY} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${BINARY} --help failed: ${rc}")
endif()
execute_process(COMMAND ${BINARY} --version OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)

function(roff_escape var text)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

set(page ".TH SHELFWISE 1 \"\" \"${version}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\nshelfwise \\- two\\-panel file manager for the Sony Reader PRS\\-650\n")

string(REPLACE "\n" ";" lines "${help}")
set(section "")
foreach(line IN LISTS lines)
    if(line MATCHES "^Usage: (.*)$")
        string(APPEND page ".SH SYNOPSIS\n")
        set(line "       ${CMAKE_MATCH_1}")
        set(section usage)
    elseif(line MATCHES "^([A-Z][a-z]+):$")
        string(TOUPPER "${CMAKE_MATCH_1}" heading)
        string(APPEND page ".SH ${heading}\n")
        set(section list)
        continue()
    elseif(line STREQUAL "")
        set(section "")
        continue()
    endif()
    if(line MATCHES "^ +([^ ].*[^ ])   *([^ ].*)$")
        roff_escape(term "${CMAKE_MATCH_1}")
        roff_escape(text "${CMAKE_MATCH_2}")
        if(section STREQUAL "usage")
            string(APPEND page ".B ${term}\n.RS\n${text}\n.RE\n")
        else()
            string(APPEND page ".TP\n.B ${term}\n${text}\n")
        endif()
    else()
        string(STRIP "${line}" line)
        roff_escape(text "${line}")
        string(APPEND page ".PP\n${text}\n")
    endif()
endforeach()

string(APPEND page ".SH DESCRIPTION\n"
    "Without a command, Shelfwise opens its window: the reader's internal memory or SD card in the left "
    "panel, the computer in the right one. The keys F2 to F10 refresh, view, rename, copy, move, make "
    "a directory, delete, copy with conversion and quit. The reader's collections are rebuilt from its "
    "directories on request (Ctrl+U, or Actions > Scan and create collections). F1 lists every key.\n"
    ".PP\nThe commands run without a window, for scripts.\n"
    ".SH EXIT STATUS\n0 on success, 1 when the work failed or no display could be opened, "
    "2 for an unknown command or option.\n"
    ".SH FILES\n.TP\n.I ~/.config/Tallowby/shelfwise.conf\nThe settings.\n")
file(WRITE ${OUTPUT} "${page}")
