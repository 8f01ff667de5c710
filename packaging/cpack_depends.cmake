# Read by cpack (CPACK_PROJECT_CONFIG_FILE): sets the package's Depends from
# dpkg-shlibdeps on the built programs. dpkg-shlibdeps wants a debian/control
# in its working folder; a minimal one is written for it.
#
# In: ORLAVEX_PACKAGED_BINARIES (list), ORLAVEX_SHLIBDEPS_DIR.

if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
foreach(binary IN LISTS ORLAVEX_PACKAGED_BINARIES)
  if(NOT EXISTS "${binary}")
    message(FATAL_ERROR "${binary} is not built: build the tree before packaging")
  endif()
endforeach()
find_program(ORLAVEX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT ORLAVEX_DPKG_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps (Debian package dpkg-dev) is needed to package")
endif()
file(WRITE "${ORLAVEX_SHLIBDEPS_DIR}/debian/control"
     "Source: ${CPACK_PACKAGE_NAME}\n\nPackage: ${CPACK_PACKAGE_NAME}\nArchitecture: any\n")
execute_process(COMMAND ${ORLAVEX_DPKG_SHLIBDEPS} -O ${ORLAVEX_PACKAGED_BINARIES}
                WORKING_DIRECTORY "${ORLAVEX_SHLIBDEPS_DIR}"
                OUTPUT_VARIABLE shlibdeps RESULT_VARIABLE failed)
if(failed OR NOT shlibdeps MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps failed on ${ORLAVEX_PACKAGED_BINARIES}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
