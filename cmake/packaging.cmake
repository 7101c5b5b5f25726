# What `cmake --install` puts where, and the packages that cpack makes of it: a .deb for Linux,
# a .zip for Windows.

# Manual pages from their scdoc sources, with the version filled in, when scdoc is there; they
# are installed gzipped (without name or time, so that a rebuild gives the same bytes).
# Windows has no man, so its package goes without them.
set(VELMORA_MAN_PAGES)
if(NOT WIN32)
  find_program(VELMORA_SCDOC scdoc)
  find_program(VELMORA_GZIP gzip)
  if(VELMORA_SCDOC AND VELMORA_GZIP)
    # A soft hyphen (UTF-8 C2 AD) where a name follows an option letter: see man/gp2jam.1.scd.
    string(ASCII 194 173 JOIN)
    foreach(page velmora.1 gp2jam.1)
      set(source ${PROJECT_BINARY_DIR}/man/${page}.scd)
      set(output ${PROJECT_BINARY_DIR}/man/${page})
      configure_file(${PROJECT_SOURCE_DIR}/man/${page}.scd ${source} @ONLY)
      add_custom_command(OUTPUT ${output}.gz
        COMMAND ${VELMORA_SCDOC} < ${source} > ${output}
        COMMAND ${VELMORA_GZIP} -9 -n -f ${output}
        DEPENDS ${source}
        COMMENT "Manual page ${page}")
      list(APPEND VELMORA_MAN_PAGES ${output}.gz)
    endforeach()
    add_custom_target(man ALL DEPENDS ${VELMORA_MAN_PAGES})
    install(FILES ${VELMORA_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  elseif(VELMORA_SCDOC)
    message(STATUS "gzip not found: the manual pages are not built")
  else()
    message(STATUS "scdoc not found: the manual pages are not built")
  endif()
endif()

# Shell completion for both programs, where each shell looks for it: that depends on the prefix,
# which `cmake --install --prefix` gives only then, so a script of its own places them.
if(NOT WIN32)
  install(CODE "set(VELMORA_COMPLETION \"${PROJECT_SOURCE_DIR}/completion\")
    set(VELMORA_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
  install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/install_completion.cmake)
endif()

# The documents: under share/doc/velmora; on Windows beside the programs, as text files with
# CRLF line ends that Notepad opens: a short README.txt for Windows users, the manual and the
# changelog, and the licence as LICENSE.txt.
if(WIN32)
  set(windows_docs ${PROJECT_BINARY_DIR}/windows)
  configure_file(windows/README.txt ${windows_docs}/README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(README.md ${windows_docs}/README.md @ONLY NEWLINE_STYLE CRLF)
  configure_file(CHANGELOG.md ${windows_docs}/CHANGELOG.md @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE ${windows_docs}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${windows_docs}/README.txt ${windows_docs}/README.md ${windows_docs}/CHANGELOG.md
    ${windows_docs}/LICENSE.txt DESTINATION .)
else()
  install(FILES README.md CONTRIBUTING.md LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "The VELMORA developers")
set(CPACK_PACKAGE_CONTACT "The VELMORA developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "installs Quillon car sets into the DOS racing game GP2")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "velmora writes a car set of the Quillon editor into an installed copy of GP2: its team,\n"
  "driver and settings data into the game files, and its car, helmet and tyre artwork into\n"
  "the JAM files with gp2jam, a JAM converter of its own.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME velmora-${PROJECT_VERSION}-win64)
  # The files at the zip's top: unpacked into the folder README.txt names, velmora.exe is there.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  # The shared libraries the programs were linked with decide the dependencies.
  find_program(VELMORA_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(VELMORA_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  elseif(NOT VELMORA_PROGRAM_LINK) # static programs need none
    message(STATUS "dpkg-shlibdeps not found: the .deb names libc6, libstdc++6 and libgcc-s1")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  endif()
endif()
include(CPack)

# Both packages made and used as a user would: the .deb unpacked and its programs and manual
# pages run, the zip unpacked and velmora.exe run under Wine.
if(BUILD_TESTING)
  if(WIN32)
    add_test(NAME Package.Zip
      COMMAND sh ${PROJECT_SOURCE_DIR}/tests/packaging_test.sh zip ${CMAKE_CPACK_COMMAND}
              ${PROJECT_BINARY_DIR} ${PROJECT_VERSION} ${CMAKE_CROSSCOMPILING_EMULATOR})
    set_tests_properties(Package.Zip PROPERTIES ENVIRONMENT VELMORA_OBJDUMP=${CMAKE_OBJDUMP})
    set(test Package.Zip)
  else()
    list(LENGTH VELMORA_MAN_PAGES man_pages)
    add_test(NAME Package.Deb
      COMMAND sh ${PROJECT_SOURCE_DIR}/tests/packaging_test.sh deb ${CMAKE_CPACK_COMMAND}
              ${PROJECT_BINARY_DIR} ${PROJECT_VERSION} ${man_pages})
    set(test Package.Deb)
  endif()
  set_tests_properties(${test} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
