# orlavex_find_sndfile(PREFIX): libsndfile for this target through pkg-config,
# as the imported target PkgConfig::PREFIX; PREFIX_FOUND says whether it was.
macro(orlavex_find_sndfile prefix)
  find_package(PkgConfig)
  if(ORLAVEX_TARGET_I686)
    # The i386 libsndfile of Debian's multiarch packages.
    set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig")
  endif()
  if(PkgConfig_FOUND)
    pkg_check_modules(${prefix} IMPORTED_TARGET sndfile)
  endif()
endmacro()
