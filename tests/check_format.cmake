# Fails when a C or C++ source of the tree is not as clang-format (with the
# tree's .clang-format) writes it. Run by ctest:
#   cmake -DCLANG_FORMAT=<program> -DSOURCE_DIR=<tree> -P check_format.cmake
set(dirs bench fuzz host include loudness lv2 params report shell tests tools)
set(sources "")
foreach(dir IN LISTS dirs)
  file(GLOB_RECURSE found "${SOURCE_DIR}/${dir}/*.cpp" "${SOURCE_DIR}/${dir}/*.h"
       "${SOURCE_DIR}/${dir}/*.c")
  list(APPEND sources ${found})
endforeach()
list(SORT sources)
list(LENGTH sources count)
if(count EQUAL 0)
  message(FATAL_ERROR "no sources found under ${SOURCE_DIR}")
endif()
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run -Werror ${sources}
                WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "clang-format: sources above need formatting (clang-format -i)")
endif()
message(STATUS "clang-format: ${count} sources clean")
