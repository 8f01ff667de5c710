# The plug-in's version number as hosts read it (AEffect::version and the
# vendor-version opcode), made from the project version: major * 1000 +
# minor * 100 + patch, so 1.0.4 is 1004. The project version in the top
# CMakeLists.txt is the only place a version is written; the tool, the man
# page, the Debian package and the release archive take it from there too.
#
# Included by the top CMakeLists.txt: sets ORLAVEX_PLUGIN_VERSION.
# Run as a script (cmake -P cmake/Version.cmake): prints the number, for
# build scripts outside CMake.

function(orlavex_plugin_version version out)
  string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$" matched "${version}")
  if(NOT matched OR CMAKE_MATCH_2 GREATER 9 OR CMAKE_MATCH_3 GREATER 99)
    message(FATAL_ERROR "version ${version}: the plug-in's number needs MAJOR.MINOR.PATCH "
                        "with MINOR below 10 and PATCH below 100")
  endif()
  math(EXPR number "${CMAKE_MATCH_1} * 1000 + ${CMAKE_MATCH_2} * 100 + ${CMAKE_MATCH_3}")
  set(${out} ${number} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../CMakeLists.txt" project_line
       REGEX "^project\\(Orlavex VERSION ")
  string(REGEX MATCH "VERSION ([0-9.]+)" ignored "${project_line}")
  orlavex_plugin_version("${CMAKE_MATCH_1}" number)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${number}")
else()
  orlavex_plugin_version("${PROJECT_VERSION}" ORLAVEX_PLUGIN_VERSION)
endif()
