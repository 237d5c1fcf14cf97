# Finds libwavpack: through pkg-config on Linux, or a prefix given as WAVPACK_ROOT
# (the static Windows build made by scripts/build-wavpack-windows.sh).
if(WAVPACK_ROOT)
  find_library(WAVPACK_LIBRARY NAMES wavpack libwavpack.a PATHS ${WAVPACK_ROOT}/lib
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)  # a path of the build machine, not of the target's tree
  add_library(WavPack::WavPack STATIC IMPORTED)
  set_target_properties(WavPack::WavPack PROPERTIES
    IMPORTED_LOCATION ${WAVPACK_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${WAVPACK_ROOT}/include)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(WAVPACK REQUIRED IMPORTED_TARGET wavpack)
  add_library(WavPack::WavPack ALIAS PkgConfig::WAVPACK)
endif()
