# cpack -G DEB, then the package's metadata and its files unpacked into ROOT.

include(${CMAKE_CURRENT_LIST_DIR}/checkrun.cmake)

find_program(DPKG_DEB dpkg-deb)
if(NOT DPKG_DEB)
    message(FATAL_ERROR "dpkg-deb is missing: this check needs a Debian system")
endif()

file(REMOVE_RECURSE ${ROOT})
file(MAKE_DIRECTORY ${ROOT})
run(cpack -G DEB -B ${ROOT} --config ${BUILD_DIR}/CPackConfig.cmake)
file(GLOB debs ${ROOT}/shelfwise_*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one shelfwise_*.deb in ${ROOT}, found: ${debs}")
endif()

run(${DPKG_DEB} --field ${debs} Package Version Depends)
foreach(expected "Package: shelfwise" "Version: ${VERSION}" "libqt6widgets6" "qt6-qpa-plugins")
    string(FIND "${out}" "${expected}" at)
    if(at LESS 0)
        message(FATAL_ERROR "package metadata lacks '${expected}':\n${out}")
    endif()
endforeach()

# Depends names each package once (dpkg-shlibdeps adds the libraries with
# their versions; a second bare mention would only repeat them).
run(${DPKG_DEB} --field ${debs} Depends)
string(STRIP "${out}" depends)
string(REGEX REPLACE " *[,|] *" ";" depends "${depends}")
set(named "")
foreach(dependency IN LISTS depends)
    string(REGEX REPLACE "[ (].*$" "" name "${dependency}")
    list(FIND named "${name}" seen)
    if(seen GREATER -1)
        message(FATAL_ERROR "Depends names ${name} twice: ${out}")
    endif()
    list(APPEND named ${name})
endforeach()

run(${DPKG_DEB} -x ${debs} ${ROOT}/root)
run(${ROOT}/root/usr/bin/shelfwise --version)
if(NOT out STREQUAL "shelfwise ${VERSION}\n")
    message(FATAL_ERROR "packaged shelfwise --version said: ${out}")
endif()
message(STATUS "${debs}: metadata and --version passed")
