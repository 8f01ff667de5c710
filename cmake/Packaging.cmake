# Release files: the orlavex-scan(1) man page made from the README, the bash
# completion, the documents, the Debian package (CPack's DEB generator) and
# the release archive with both plug-in builds. Every version in them is the
# project version. Included by the top CMakeLists.txt after tools/.
#
#   cmake --build build/x86_64 --target package          # orlavex_<version>_amd64.deb
#   cmake --build build/x86_64 --target release-archive  # orlavex-<version>-linux.tar.gz
# Both go to ORLAVEX_RELEASE_DIR. scripts/release.sh builds both presets and
# makes the two files.

if(NOT ORLAVEX_SANITIZE STREQUAL "")
  return()
endif()

find_program(ORLAVEX_PYTHON3 python3 HINTS /usr/bin)
find_program(ORLAVEX_GZIP gzip)
set(ORLAVEX_RELEASE_DIR "${CMAKE_BINARY_DIR}/release" CACHE PATH
    "Where the Debian package and the release archive are written")
set(ORLAVEX_PACKAGE_MAINTAINER "The Orlavex developers <orlavex@users.noreply.github.com>"
    CACHE STRING "Maintainer field of the Debian package")
set(ORLAVEX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/orlavex)
# Dates honour SOURCE_DATE_EPOCH, so a release can be rebuilt as it was.
string(TIMESTAMP ORLAVEX_RELEASE_DAY "%Y-%m-%d" UTC)
string(TIMESTAMP ORLAVEX_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

# A file compressed as Debian wants it: gzip -9, no name or time stamp.
function(orlavex_gzip input output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${ORLAVEX_GZIP} -9nc ${input} > ${output}
    DEPENDS ${input})
endfunction()

# --- orlavex-scan(1) and the bash completion, where the tool is built ---
if(ORLAVEX_SCAN_BUILT AND ORLAVEX_PYTHON3 AND ORLAVEX_GZIP)
  set(ORLAVEX_MAN_PAGE ${CMAKE_BINARY_DIR}/orlavex-scan.1)
  add_custom_command(OUTPUT ${ORLAVEX_MAN_PAGE}
    COMMAND ${ORLAVEX_PYTHON3} ${CMAKE_SOURCE_DIR}/packaging/readme_to_man.py
            ${CMAKE_SOURCE_DIR}/README.md ${ORLAVEX_MAN_PAGE}
            --version ${PROJECT_VERSION} --date ${ORLAVEX_RELEASE_DAY}
    DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/readme_to_man.py
    COMMENT "orlavex-scan(1) from the README's manual section")
  orlavex_gzip(${ORLAVEX_MAN_PAGE} ${ORLAVEX_MAN_PAGE}.gz)
  add_custom_target(orlavex-scan-man ALL DEPENDS ${ORLAVEX_MAN_PAGE} ${ORLAVEX_MAN_PAGE}.gz)
  install(FILES ${ORLAVEX_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/orlavex-scan.bash-completion
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME orlavex-scan)
  set(ORLAVEX_MAN_PAGE_BUILT ON)
endif()

# --- README, copyright and changelog ---
# The copyright file carries the LICENSE's notice and text, in the Debian
# machine-readable format (continuation lines indented, blank lines as " .").
file(READ ${CMAKE_SOURCE_DIR}/LICENSE license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" ignored "${license}")
set(ORLAVEX_COPYRIGHT "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^[^\n]*\n\nCopyright[^\n]*\n\n" "" license "${license}")
string(STRIP "${license}" license)
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REGEX REPLACE "\n" "\n " ORLAVEX_LICENSE_PARAGRAPHS " ${license}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in
               ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORLAVEX_PACKAGE_MAINTAINER}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in
               ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR}/packaging/copyright
        DESTINATION ${ORLAVEX_DOC_DIR})
if(ORLAVEX_GZIP)
  orlavex_gzip(${CMAKE_BINARY_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
  add_custom_target(orlavex-changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${ORLAVEX_DOC_DIR})
endif()

# --- the Debian package: x86-64 build with the tool and its man page ---
if(NOT ORLAVEX_TARGET_I686 AND ORLAVEX_MAN_PAGE_BUILT)
  set(CPACK_GENERATOR DEB)
  set(ORLAVEX_DEB_PACKAGE ON)
  set(CPACK_PACKAGE_NAME orlavex)
  set(CPACK_PACKAGE_VENDOR "The Orlavex developers")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_DIRECTORY ${ORLAVEX_RELEASE_DIR})
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "loudness meter VST 2 and LV2 plug-in and command-line scanner")
  string(CONCAT CPACK_PACKAGE_DESCRIPTION
      "Orlavex measures stereo loudness as ITU-R BS.1770 and EBU R128 define it\n"
      "(momentary, short-term and integrated loudness, loudness range, true peak)\n"
      "and judges the programme against delivery platforms' targets.\n"
      "\n"
      "This package contains the VST 2 plug-in for Linux hosts, installed in\n"
      "/usr/lib/vst, the same meter as an LV2 plug-in in /usr/lib/lv2, and\n"
      "orlavex-scan, which measures audio files through the VST 2 plug-in.")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
  # Depends from dpkg-shlibdeps on the built programs, run when cpack starts
  # (packaging/cpack_depends.cmake). CPack's own dpkg-shlibdeps step would
  # also add ldconfig calls to postinst and postrm for any shared object
  # under /usr/lib, which the plug-in in /usr/lib/vst is not for the loader.
  set(ORLAVEX_PACKAGED_BINARIES $<TARGET_FILE:orlavex-scan> $<TARGET_FILE:orlavex>
      $<TARGET_FILE:orlavex_lv2> $<TARGET_FILE:orlavex_editor> $<TARGET_FILE:orlavex_lv2_ui>)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/packaging/cpack_project.cmake
       CONTENT "set(ORLAVEX_PACKAGED_BINARIES \"${ORLAVEX_PACKAGED_BINARIES}\")\n\
set(ORLAVEX_SHLIBDEPS_DIR \"${CMAKE_BINARY_DIR}/packaging/shlibdeps\")\n\
include(\"${CMAKE_SOURCE_DIR}/packaging/cpack_depends.cmake\")\n")
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/packaging/cpack_project.cmake)
  include(CPack)
endif()

# --- the release archive: both plug-in builds with their editor modules, both LV2
# bundles with their UIs, README and LICENSE ---
if(NOT ORLAVEX_TARGET_I686 AND ORLAVEX_PYTHON3)
  set(ORLAVEX_I686_PLUGIN "${CMAKE_SOURCE_DIR}/build/i686/orlavex.so" CACHE FILEPATH
      "The 32-bit plug-in for the release archive (the i686 preset's build)")
  set(ORLAVEX_I686_EDITOR "${CMAKE_SOURCE_DIR}/build/i686/orlavex-editor.module" CACHE FILEPATH
      "The 32-bit editor module for the release archive (the i686 preset's build)")
  set(ORLAVEX_I686_LV2_BUNDLE "${CMAKE_SOURCE_DIR}/build/i686/orlavex.lv2" CACHE PATH
      "The 32-bit LV2 bundle for the release archive (the i686 preset's build)")
  set(ORLAVEX_RELEASE_ARCHIVE ${ORLAVEX_RELEASE_DIR}/orlavex-${PROJECT_VERSION}-linux.tar.gz)
  add_custom_target(release-archive
    COMMAND ${ORLAVEX_PYTHON3} ${CMAKE_SOURCE_DIR}/packaging/make_archive.py
            --version ${PROJECT_VERSION} --output ${ORLAVEX_RELEASE_ARCHIVE}
            --strip ${CMAKE_STRIP}
            --plugin x86_64=$<TARGET_FILE:orlavex> --plugin i686=${ORLAVEX_I686_PLUGIN}
            --editor x86_64=$<TARGET_FILE:orlavex_editor> --editor i686=${ORLAVEX_I686_EDITOR}
            --bundle x86_64=${ORLAVEX_LV2_BUNDLE} --bundle i686=${ORLAVEX_I686_LV2_BUNDLE}
            --doc ${CMAKE_SOURCE_DIR}/README.md --doc ${CMAKE_SOURCE_DIR}/LICENSE
    DEPENDS orlavex orlavex_editor orlavex_lv2 orlavex_lv2_ui orlavex_lv2_ttl
    COMMENT "Release archive ${ORLAVEX_RELEASE_ARCHIVE}")
endif()

if(ORLAVEX_BUILD_TESTS AND ORLAVEX_PYTHON3)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/release ${CMAKE_BINARY_DIR}/tests/release)
endif()
