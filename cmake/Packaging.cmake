# Installation and the Debian package: both programs to bin/, their manual pages to share/man/man1/,
# logbook-report's catalogues to share/locale/LANG/LC_MESSAGES/ and its bash completion to
# share/bash-completion/completions/, the README with its pictures (docs/), the example config files
# (examples/), the changelog and the copyright to share/doc/logbook/; `cpack -G DEB` (make deb) packs the same
# tree as logbook_VERSION_ARCH.deb. The version is the project's; the maintainer and the release date are
# those of the latest entry of packaging/changelog, which is in Debian's format.
include(GNUInstallDirs)

set(LOGBOOK_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/changelog)
file(STRINGS ${LOGBOOK_CHANGELOG} trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT trailer MATCHES "^ -- (.+ <[^>]+>)  (.+)$")
  message(FATAL_ERROR "${LOGBOOK_CHANGELOG}: the latest entry has no ' -- NAME <ADDRESS>  DATE' line")
endif()
set(LOGBOOK_MAINTAINER "${CMAKE_MATCH_1}")
execute_process(COMMAND date -u -d "${CMAKE_MATCH_2}" +%s OUTPUT_VARIABLE LOGBOOK_RELEASE_EPOCH
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${LOGBOOK_CHANGELOG}: cannot read the date '${CMAKE_MATCH_2}' of the latest entry")
endif()

find_program(GZIP gzip REQUIRED)
add_subdirectory(${PROJECT_SOURCE_DIR}/man ${PROJECT_BINARY_DIR}/man)
add_subdirectory(${PROJECT_SOURCE_DIR}/po ${PROJECT_BINARY_DIR}/po)
if(TARGET logbook-report)
  add_dependencies(logbook-report translations)  # the build tree's program finds its catalogue
endif()

# The Debian changelog, compressed as the package ships it.
set(LOGBOOK_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${LOGBOOK_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
  COMMAND ${CMAKE_COMMAND} -DGZIP=${GZIP} -DIN=${LOGBOOK_CHANGELOG} -DOUT=${LOGBOOK_CHANGELOG_GZ} -P
          ${PROJECT_SOURCE_DIR}/cmake/debian_gzip.cmake
  DEPENDS ${LOGBOOK_CHANGELOG} ${PROJECT_SOURCE_DIR}/cmake/debian_gzip.cmake
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(changelog_gz ALL DEPENDS ${LOGBOOK_CHANGELOG_GZ})

# Everything the install rules take, built without the tests: `make install` and `make deb` build this, and
# installing or packing (cpack) does not build the whole tree, tests and benchmarks included, first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
add_custom_target(install_files)
add_dependencies(install_files logbook man_pages changelog_gz translations)

install(TARGETS logbook RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${LOGBOOK_MAN_DIR}/logbook.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${LOGBOOK_MAN_DIR}/ru/logbook.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ru/man1)
if(TARGET logbook-report)
  add_dependencies(install_files logbook-report)
  install(TARGETS logbook-report RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${LOGBOOK_MAN_DIR}/logbook-report.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${LOGBOOK_MAN_DIR}/ru/logbook-report.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ru/man1)
  # The bash completion, written by the program from its own command line (help --completion bash).
  set(LOGBOOK_COMPLETION ${PROJECT_BINARY_DIR}/share/bash-completion/completions/logbook-report)
  add_custom_command(
    OUTPUT ${LOGBOOK_COMPLETION}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:logbook-report> -DOUT=${LOGBOOK_COMPLETION} -P
            ${PROJECT_SOURCE_DIR}/cmake/write_completion.cmake
    DEPENDS logbook-report ${PROJECT_SOURCE_DIR}/cmake/write_completion.cmake
    COMMENT "Writing logbook-report's bash completion"
    VERBATIM)
  add_custom_target(bash_completion ALL DEPENDS ${LOGBOOK_COMPLETION})
  add_dependencies(install_files bash_completion)
  install(FILES ${LOGBOOK_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/packaging/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright ${LOGBOOK_CHANGELOG_GZ}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The pictures the README shows, beside it as the README refers to them, and the README's sections for the
# teams in Russian, which show two of them.
file(GLOB LOGBOOK_README_PICTURES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.png)
install(FILES ${LOGBOOK_README_PICTURES} ${PROJECT_SOURCE_DIR}/docs/README.ru.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME logbook)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${LOGBOOK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LOGBOOK_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyboard-only contest logger for a radio-sport team")
file(READ ${PROJECT_SOURCE_DIR}/packaging/description CPACK_PACKAGE_DESCRIPTION)
# A package is made only from an optimised build without sanitizers: cpack stops before packing anything.
if(NOT LOGBOOK_PACKAGEABLE)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/refuse_package.cmake)
endif()
include(CPack)
