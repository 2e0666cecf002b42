# find_package(OpenCV COMPONENTS ...) for the benchmarks. OpenCV's own package
# file comes with Debian's full libopencv-dev only; the per-module packages
# (libopencv-core-dev, libopencv-imgproc-dev) ship headers and libraries
# without it, so those are looked up directly when it is absent.
# Sets OpenCV_FOUND, OpenCV_INCLUDE_DIRS, OpenCV_LIBS and the imported
# targets opencv_<component>.
find_package(OpenCV CONFIG QUIET COMPONENTS ${OpenCV_FIND_COMPONENTS})
if(OpenCV_FOUND)
  return()
endif()

find_path(OpenCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4)
set(OpenCV_LIBS)
set(_missing)
foreach(c ${OpenCV_FIND_COMPONENTS})
  find_library(OpenCV_${c}_LIBRARY opencv_${c})
  if(OpenCV_INCLUDE_DIR AND OpenCV_${c}_LIBRARY AND EXISTS ${OpenCV_INCLUDE_DIR}/opencv2/${c}.hpp)
    if(NOT TARGET opencv_${c})
      add_library(opencv_${c} UNKNOWN IMPORTED)
      set_target_properties(opencv_${c} PROPERTIES
        IMPORTED_LOCATION ${OpenCV_${c}_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${OpenCV_INCLUDE_DIR})
    endif()
    list(APPEND OpenCV_LIBS opencv_${c})
  else()
    list(APPEND _missing ${c})
  endif()
endforeach()
set(OpenCV_INCLUDE_DIRS ${OpenCV_INCLUDE_DIR})

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(OpenCV REQUIRED_VARS OpenCV_INCLUDE_DIR OpenCV_LIBS)
if(_missing)
  set(OpenCV_FOUND FALSE)
endif()
