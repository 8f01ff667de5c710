# The plug-in carries no C++ runtime and no unwinder. It throws nothing, needs
# no RTTI and uses only the header-only parts of the standard library, so it
# is compiled without exceptions and RTTI and linked by the C driver, which
# adds no libstdc++. A statically linked libstdc++ and its unwinder would
# bring in symbols of the glibc they were built against (arc4random,
# _dl_find_object, pthread_once from libc), so the library would load only on
# that glibc or a newer one; without them the plug-in imports only long-stable
# symbols of libc and libm and loads on glibc 2.17 and later (the suite's
# import check). The link's --no-undefined reports anything that still wants
# the C++ runtime.
#
# libgcc stays, linked statically: its helpers (64-bit division on i686, the
# CPU feature data behind the run-time instruction-set choice) are plain code
# with no library dependency.

set(ORLAVEX_NO_RUNTIME_FLAGS -fno-exceptions -fno-rtti)

# orlavex_without_cxx_runtime(MODULE module LIBRARIES lib...): the plug-in
# module and the static libraries linked into it.
function(orlavex_without_cxx_runtime)
  cmake_parse_arguments(arg "" "MODULE" "LIBRARIES" ${ARGN})
  foreach(target IN LISTS arg_MODULE arg_LIBRARIES)
    target_compile_options(${target} PRIVATE ${ORLAVEX_NO_RUNTIME_FLAGS})
  endforeach()
  set_target_properties(${arg_MODULE} PROPERTIES LINKER_LANGUAGE C)
  target_link_options(${arg_MODULE} PRIVATE -static-libgcc)
endfunction()
