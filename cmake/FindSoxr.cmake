# libsoxr, the resampler of the merge stage: Debian's libsoxr-dev, or on Windows the static
# build of tools/windows-soxr (found through CMAKE_PREFIX_PATH). Defines Soxr::soxr.
find_path(SOXR_INCLUDE_DIR soxr.h)
find_library(SOXR_LIBRARY NAMES soxr)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Soxr REQUIRED_VARS SOXR_LIBRARY SOXR_INCLUDE_DIR)
if(Soxr_FOUND AND NOT TARGET Soxr::soxr)
  add_library(Soxr::soxr UNKNOWN IMPORTED)
  set_target_properties(Soxr::soxr PROPERTIES IMPORTED_LOCATION "${SOXR_LIBRARY}"
                        INTERFACE_INCLUDE_DIRECTORIES "${SOXR_INCLUDE_DIR}")
endif()
mark_as_advanced(SOXR_INCLUDE_DIR SOXR_LIBRARY)
