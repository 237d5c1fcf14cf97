# Finds libwavpack, in this order:
#  - a prefix given as WAVPACK_ROOT;
#  - the static library with the legacy decoder that scripts/build-wavpack.sh
#    leaves in build-deps/wavpack-linux (or wavpack-windows when cross-building);
#  - the system's, through pkg-config (Debian's leaves out the legacy decoder);
#    also with SONAUDIT_SYSTEM_WAVPACK, to compare the two.
# Says which one it takes and whether it decodes WavPack 1 to 3 files, and
# sets SONAUDIT_WAVPACK_LEGACY (ON or OFF) accordingly.
if(WIN32)
  set(wavpack_kind windows)
else()
  set(wavpack_kind linux)
endif()
option(SONAUDIT_SYSTEM_WAVPACK "Link the system's libwavpack even where the script's is built" OFF)
set(wavpack_script_prefix ${PROJECT_SOURCE_DIR}/build-deps/wavpack-${wavpack_kind})
if(SONAUDIT_SYSTEM_WAVPACK)
  set(WAVPACK_ROOT "")
elseif(NOT WAVPACK_ROOT AND EXISTS ${wavpack_script_prefix}/lib/libwavpack.a)
  set(WAVPACK_ROOT ${wavpack_script_prefix})
endif()

if(WAVPACK_ROOT)
  unset(WAVPACK_LIBRARY CACHE)  # found anew, so that a changed root is followed
  find_library(WAVPACK_LIBRARY NAMES libwavpack.a wavpack PATHS ${WAVPACK_ROOT}/lib
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)  # a path of the build machine, not of the target's tree
  add_library(WavPack::WavPack STATIC IMPORTED)
  set_target_properties(WavPack::WavPack PROPERTIES
    IMPORTED_LOCATION ${WAVPACK_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${WAVPACK_ROOT}/include)
  if(NOT WIN32)
    set_property(TARGET WavPack::WavPack PROPERTY INTERFACE_LINK_LIBRARIES m)  # its Libs.private
  endif()
  set(wavpack_file ${WAVPACK_LIBRARY})
else()
  include(${CMAKE_CURRENT_LIST_DIR}/SystemLibrary.cmake)
  sonaudit_system_library(WavPack::WavPack wavpack wavpack_file)
endif()

# A library without the legacy decoder carries the message it gives for such
# files instead; one with it does not.
file(STRINGS ${wavpack_file} wavpack_legacy_refusal REGEX "legacy WavPack file is deprecated")
if(wavpack_legacy_refusal)
  set(SONAUDIT_WAVPACK_LEGACY OFF)
  set(wavpack_legacy_text "no: such files get the library's own message")
else()
  set(SONAUDIT_WAVPACK_LEGACY ON)
  set(wavpack_legacy_text "yes")
endif()
message(STATUS "libwavpack: ${wavpack_file}; decodes WavPack 1 to 3 files: ${wavpack_legacy_text}")
