# One INTERFACE target with the settings every Shelfwise target shares.
add_library(shelfwise_options INTERFACE)
target_compile_features(shelfwise_options INTERFACE cxx_std_17)
set(CMAKE_CXX_EXTENSIONS OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(shelfwise_options INTERFACE -Wall -Wextra)
endif()
target_compile_definitions(shelfwise_options INTERFACE
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_USE_QSTRINGBUILDER
    QT_DISABLE_DEPRECATED_BEFORE=0x060000)

# A release build carries the hardening Debian's dpkg-buildflags gives a
# package: checked string and memory functions, stack protection, and
# relocations made read-only at start. Sanitizer and fuzzing builds keep their
# own flags, which these would only blur.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT SHELFWISE_SANITIZE AND NOT SHELFWISE_FUZZ)
    target_compile_options(shelfwise_options INTERFACE
        "$<$<CONFIG:Release>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2;-fstack-protector-strong;-Wformat;-Werror=format-security>")
    target_link_options(shelfwise_options INTERFACE "$<$<CONFIG:Release>:LINKER:-z,relro;LINKER:-z,now>")
endif()

if(SHELFWISE_SANITIZE)
    target_compile_options(shelfwise_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(shelfwise_options INTERFACE -fsanitize=address,undefined)
endif()
if(SHELFWISE_FUZZ)
    # Parsers are built with coverage instrumentation so libFuzzer can steer.
    target_compile_options(shelfwise_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(shelfwise_options INTERFACE -fsanitize=address,undefined)
endif()

# shelfwise_library(NAME [DEPS ...] [PRIVATE_DEPS ...])
# A static library made of every source file in the calling folder.
function(shelfwise_library name)
    cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(ex ${ARG_EXCLUDE})
        list(FILTER sources EXCLUDE REGEX "${ex}")
    endforeach()
    if(NOT sources)
        # A subsystem whose code has not landed yet.
        add_library(shelfwise_${name} INTERFACE)
        add_library(shelfwise::${name} ALIAS shelfwise_${name})
        target_include_directories(shelfwise_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(shelfwise_${name} INTERFACE shelfwise_options ${ARG_DEPS})
        return()
    endif()
    add_library(shelfwise_${name} STATIC ${sources})
    add_library(shelfwise::${name} ALIAS shelfwise_${name})
    target_include_directories(shelfwise_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(shelfwise_${name} PUBLIC shelfwise_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# Tests that mount file systems or list the mounted volumes.
set(SHELFWISE_VOLUME_TESTS fileops_fat fatvolume app app_readerwatch app_commandline platform demoreader devicefinder
    devicescli paneldevice collections_cli eject)

# shelfwise_test(NAME SOURCES ... LIBS ...)
# One Qt Test executable registered with CTest; runs offscreen with its own
# throw-away home so no test touches the user's settings, and looks for
# readers only in the folders it names (SHELFWISE_TEST_OWN_DRIVES), so that a
# reader mounted on the machine never takes part.
function(shelfwise_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(test_${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/testenvironment.cpp)
    target_link_libraries(test_${name} PRIVATE Qt6::Test shelfwise_testsupport shelfwise_options ${ARG_LIBS})
    target_compile_definitions(test_${name} PRIVATE SHELFWISE_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
        SHELFWISE_QM_DIR="${CMAKE_BINARY_DIR}/bin")
    add_test(NAME ${name} COMMAND test_${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SHELFWISE_TEST_HOME=${CMAKE_BINARY_DIR}/testhome/${name};HOME=${CMAKE_BINARY_DIR}/testhome/${name};XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/testhome/${name}/.config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/testhome/${name}/.local/share;QT_LOGGING_RULES=shelfwise.*.debug=false;SHELFWISE_TEST_OWN_DRIVES=1;SHELFWISE_PDFPROBE=${CMAKE_BINARY_DIR}/bin/shelfwise-pdfprobe"
        TIMEOUT 600)
    # A FAT image mounted by one test is a volume like any other to the tests
    # that look for readers among the mounted volumes: they never overlap.
    if(name IN_LIST SHELFWISE_VOLUME_TESTS)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK mounted_volumes)
    endif()
endfunction()
