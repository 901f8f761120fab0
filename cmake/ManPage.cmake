# Writes the manual page shelfwise.1 from the program's own help texts, so
# that the two never disagree: the top-level --help gives the synopsis, the
# options, the list of commands and the exit status; each command's --help
# its description, options and arguments. What no help text carries (the
# environment, the files) is written here.
#   cmake -DBINARY=path/to/shelfwise -DCHANGELOG=packaging/debian/changelog -DOUTPUT=shelfwise.1
#         -P ManPage.cmake

# A sanitizer build's leak report at exit would fail the step for nothing.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")

# The help text of `shelfwise ARGS... --help` as a list of lines. CMake lists
# break at ";" and treat "[...]" specially: those characters travel as
# placeholders until roff() puts them back.
function(help_lines var)
    execute_process(COMMAND ${BINARY} ${ARGN} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${BINARY} ${ARGN} --help failed: ${rc}")
    endif()
    string(REPLACE ";" "@SEMICOLON@" help "${help}")
    string(REPLACE "[" "@LBRACKET@" help "${help}")
    string(REPLACE "]" "@RBRACKET@" help "${help}")
    string(REPLACE "\n" ";" lines "${help}")
    set(${var} "${lines}" PARENT_SCOPE)
endfunction()

# `text` as roff source: escapes, lines of at most 80 bytes (mandoc's limit
# for a clean page), and no line that roff would take for a request.
function(roff var text)
    string(REPLACE ";" "@SEMICOLON@" text "${text}")
    string(REPLACE "[" "@LBRACKET@" text "${text}")
    string(REPLACE "]" "@RBRACKET@" text "${text}")
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    string(REPLACE " " ";" words "${text}")
    set(out "")
    set(line "")
    foreach(word IN LISTS words)
        if(word STREQUAL "")
            continue()
        endif()
        string(LENGTH "${line} ${word}" length)
        if(NOT line STREQUAL "" AND length GREATER 78)
            string(APPEND out "${line}\n")
            set(line "${word}")
        elseif(line STREQUAL "")
            set(line "${word}")
        else()
            string(APPEND line " ${word}")
        endif()
    endforeach()
    string(APPEND out "${line}")
    string(REPLACE "@SEMICOLON@" ";" out "${out}")
    string(REPLACE "@LBRACKET@" "[" out "${out}")
    string(REPLACE "@RBRACKET@" "]" out "${out}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" out "${out}")
    set(${var} "${out}" PARENT_SCOPE)
endfunction()

# Splits "  TERM   DESCRIPTION" (two blanks or more between) into `term` and
# `desc`; a line without the gap leaves `desc` empty.
macro(split_entry line)
    string(SUBSTRING "${line}" 2 -1 rest)
    string(FIND "${rest}" "  " gap)
    if(gap LESS 0)
        set(term "${rest}")
        set(desc "")
    else()
        string(SUBSTRING "${rest}" 0 ${gap} term)
        string(SUBSTRING "${rest}" ${gap} -1 desc)
        string(STRIP "${desc}" desc)
    endif()
endmacro()

# The entries of one help text's lists ("Options:", "Arguments:", ...) as
# roff paragraphs, in `out`: an entry begins two blanks in; a line indented
# further goes on with the entry before it (the toolkit wraps long ones).
# The first lines up to the first list are the usage and the description,
# left in `usage` and `description`; the lists found, by heading, in `lists`.
function(parse_help lines)
    set(usage "")
    set(description "")
    set(heading "")
    set(entryTerm "")
    set(entryDesc "")
    set(lists "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^Usage: (.*)$")
            set(usage "${CMAKE_MATCH_1}")
            continue()
        endif()
        if(line MATCHES "^([A-Z][a-z ]+):$")
            set(heading "${CMAKE_MATCH_1}")
            list(APPEND lists "${heading}")
            continue()
        endif()
        if(heading STREQUAL "")
            string(STRIP "${line}" line)
            if(NOT line STREQUAL "")
                string(APPEND description " ${line}")
            endif()
            continue()
        endif()
        if(heading STREQUAL "Settings" AND NOT line STREQUAL "")
            # A paragraph under its heading.
            string(STRIP "${line}" line)
            string(APPEND paragraph_Settings " ${line}")
            continue()
        endif()
        if(line MATCHES "^   ")
            string(STRIP "${line}" line)
            string(APPEND entryDesc " ${line}")
            continue()
        endif()
        if(NOT entryTerm STREQUAL "")
            string(APPEND entries_${entryHeading} "${entryTerm}@TAB@${entryDesc}@END@")
            set(entryTerm "")
        endif()
        if(line STREQUAL "")
            # The list has ended; what follows until the next heading (the
            # pointer to the commands' own help) is not part of it.
            set(heading "-")
        elseif(line MATCHES "^  [^ ]" AND NOT heading STREQUAL "-")
            split_entry("${line}")
            set(entryTerm "${term}")
            set(entryDesc "${desc}")
            string(REPLACE " " "_" entryHeading "${heading}")
        endif()
    endforeach()
    if(NOT entryTerm STREQUAL "")
        string(APPEND entries_${entryHeading} "${entryTerm}@TAB@${entryDesc}@END@")
    endif()
    string(STRIP "${description}" description)
    set(usage "${usage}" PARENT_SCOPE)
    set(description "${description}" PARENT_SCOPE)
    set(lists "${lists}" PARENT_SCOPE)
    foreach(h IN LISTS lists)
        string(REPLACE " " "_" h "${h}")
        set(entries_${h} "${entries_${h}}" PARENT_SCOPE)
    endforeach()
    set(paragraph_Settings "${paragraph_Settings}" PARENT_SCOPE)
endfunction()

# The entries "TERM@TAB@DESC@END@..." as tagged paragraphs; `skip` is a
# regular expression of terms left out.
function(tagged var entries skip)
    set(page "")
    string(REPLACE "@END@" ";" entries "${entries}")
    foreach(entry IN LISTS entries)
        if(entry STREQUAL "")
            continue()
        endif()
        string(FIND "${entry}" "@TAB@" tab)
        string(SUBSTRING "${entry}" 0 ${tab} term)
        math(EXPR at "${tab} + 5")
        string(SUBSTRING "${entry}" ${at} -1 desc)
        if(NOT skip STREQUAL "" AND term MATCHES "${skip}")
            continue()
        endif()
        roff(term "${term}")
        roff(desc "${desc}")
        string(APPEND page ".TP\n.B ${term}\n${desc}\n")
    endforeach()
    set(${var} "${page}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${BINARY} --version OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)

# The top level.
help_lines(top)
set(windowUsage "")
set(usageLines "")
foreach(line IN LISTS top)
    if(line MATCHES "^(Usage: |       )shelfwise (.*[^ ])   +")
        list(APPEND usageLines "${CMAKE_MATCH_2}")
    endif()
endforeach()
list(GET usageLines 0 windowUsage)
parse_help("${top}")
set(topOptions "${entries_Options}")
set(exitStatus "${entries_Exit_status}")
set(settingsText "${paragraph_Settings}")
string(REPLACE "@END@" ";" commandEntries "${entries_Commands}")

set(synopsis ".B shelfwise\n")
roff(text "${windowUsage}")
string(APPEND synopsis "${text}\n")
set(commands "")
foreach(entry IN LISTS commandEntries)
    if(entry STREQUAL "")
        continue()
    endif()
    string(FIND "${entry}" "@TAB@" tab)
    string(SUBSTRING "${entry}" 0 ${tab} name)
    help_lines(lines ${name})
    set(entries_Options "")
    set(entries_Arguments "")
    parse_help("${lines}")
    string(REGEX REPLACE "^shelfwise ${name} ?" "" usage "${usage}")
    roff(usage "${usage}")
    roff(description "${description}")
    string(APPEND synopsis ".br\n.B shelfwise ${name}\n${usage}\n")
    tagged(options "${entries_Options}" "^-h, --help|--help-all")
    tagged(arguments "${entries_Arguments}" "")
    string(APPEND commands ".SS ${name}\n.B shelfwise ${name}\n${usage}\n.PP\n${description}\n${options}${arguments}")
endforeach()

tagged(options "${topOptions}" "")
tagged(exitCodes "${exitStatus}" "")
string(STRIP "${settingsText}" settingsText)
string(REPLACE ";" "@SEMICOLON@" settingsText "${settingsText}")

# The date of the release: that of the changelog's latest entry, so that a
# rebuild makes the same page.
file(STRINGS ${CHANGELOG} signature REGEX "^ -- .*  [A-Z][a-z][a-z], [0-9]+ [A-Z][a-z][a-z] [0-9]+")
list(GET signature 0 signature)
string(REGEX MATCH "([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+)" date "${signature}")
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1")
if(month LESS 10)
    set(month "0${month}")
endif()
if(day LESS 10)
    string(REGEX REPLACE "^0?" "0" day "${day}")
endif()

# Static paragraphs, their text given in pieces (without ";", which would
# split it): a tagged one with `term`, or a plain one (the first of a
# section needs no paragraph macro).
function(entry var term)
    string(JOIN "" text ${ARGN})
    roff(term "${term}")
    roff(text "${text}")
    set(${var} "${${var}}.TP\n.B ${term}\n${text}\n" PARENT_SCOPE)
endfunction()
function(para var)
    string(JOIN "" text ${ARGN})
    roff(text "${text}")
    if(NOT "${${var}}" STREQUAL "")
        set(text ".PP\n${text}")
    endif()
    set(${var} "${${var}}${text}\n" PARENT_SCOPE)
endfunction()

set(description "")
para(description "Shelfwise manages the books of a Sony Reader: the PRS-650 (and the other readers of its family "
    "that keep their library in media.xml and cache.xml) and the PRS-T1, PRS-T2 and PRS-T3 (whose library is "
    "the SQLite file books.db).")
para(description "Without a command, Shelfwise opens its window: the reader's internal memory or SD card in the "
    "left panel, the computer in the right one. The keys F2 to F10 refresh, view, rename, copy, move, make a "
    "directory, delete, copy with conversion and quit. The reader's collections are rebuilt from its "
    "directories on request (Ctrl+U, or Actions > Scan and create collections). F1 lists every key.")
para(description "With a command, Shelfwise does one job without a window, for scripts, and ends with an exit "
    "status that says how it went. A file whose name begins with a dash goes after --, as in "
    "shelfwise info -- -notes.fb2.")

set(exitText "")
para(exitText "Every command, and the program without one, ends with one of these:")
string(APPEND exitText "${exitCodes}")
para(exitText "A command ended by a signal (Ctrl+C) ends with 128 plus the signal's number.")

set(environment "")
entry(environment "SHELFWISE_PDFPROBE" "The helper program that reads PDF books (shelfwise-pdfprobe). Without "
    "it, the helper is looked for beside the program, in ../libexec/shelfwise next to the program's "
    "directory, and where it was installed.")
entry(environment "TMPDIR" "Where work files go while the settings name no directory of their own "
    "(epub_tmp_dir, fb2lrf_tmp_dir).")
entry(environment "LANG" "The language of the window: Russian for ru_RU.UTF-8, English otherwise. The "
    "commands speak English.")
entry(environment "XDG_CONFIG_HOME, XDG_DATA_HOME" "Where the settings and the program's data are kept "
    "(by default ~/.config and ~/.local/share).")
entry(environment "DISPLAY, WAYLAND_DISPLAY" "The display the window opens on. The commands need none.")

set(files "")
entry(files "$XDG_CONFIG_HOME/Tallowby/shelfwise.conf" "The settings. ${settingsText}")
entry(files "$XDG_DATA_HOME/shelfwise/history/" "The reader's history on the computer: before each write of "
    "a reader database, a copy of the file as it was, in STORAGE/DATE/ with a short description, which the "
    "commands history and restore list and put back.")
entry(files "index.order, index.name" "In each directory of the reader: the order of its books and the "
    "name of its collection.")

roff(name "shelfwise - two-panel file manager for the Sony Readers PRS-650 and PRS-T1/T2/T3")
set(page ".TH SHELFWISE 1 ${year}-${month}-${day} \"${version}\" \"User Commands\"\n")
string(APPEND page
    ".SH NAME\n${name}\n"
    ".SH SYNOPSIS\n${synopsis}"
    ".SH DESCRIPTION\n${description}"
    ".SH OPTIONS\n${options}"
    ".SH COMMANDS\n${commands}"
    ".SH EXIT STATUS\n${exitText}"
    ".SH ENVIRONMENT\n${environment}"
    ".SH FILES\n${files}")
file(WRITE ${OUTPUT} "${page}")
