# kivo_add_test(<name> SOURCES <files...> LIBS <libs...> [GL] [TIMEOUT <s>])
#
# One test executable per call, registered with CTest. Tests run on Qt's
# offscreen platform unless GL is given: those need a real X server (the test
# script runs ctest under xvfb-run) and Mesa's software OpenGL.
# Each test gets its own HOME and XDG folders so it never touches the user's.
function(kivo_add_test name)
  cmake_parse_arguments(T "GL" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
  target_compile_definitions(${name} PRIVATE
    KIVO_PROGRAM_DIR="${KIVO_PROGRAM_DIR}"
    KIVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  if(T_GL)
    set(platform xcb)
  else()
    set(platform offscreen)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=${platform};LIBGL_ALWAYS_SOFTWARE=1;HOME=${home};XDG_DATA_HOME=${home}/.local/share;XDG_CONFIG_HOME=${home}/.config;XDG_CACHE_HOME=${home}/.cache;XDG_RUNTIME_DIR=${home}/.run;QT_ASSUME_STDERR_HAS_CONSOLE=1")
  file(MAKE_DIRECTORY ${home}/.run)
  file(CHMOD ${home}/.run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# kivo_add_bench(<name> <files...> LIBS <libs...>)
function(kivo_add_bench name)
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE KIVO_PROGRAM_DIR="${KIVO_PROGRAM_DIR}")
endfunction()

# kivo_add_tests_in(<dir> LIBS <libs...>)
# Every <dir>/tst_*.cpp is one test; tst_gl_*.cpp run on the X server.
function(kivo_add_tests_in dir)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/tst_*.cpp)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    if(name MATCHES "^tst_gl_")
      kivo_add_test(${name} SOURCES ${src} LIBS ${A_LIBS} GL)
    else()
      kivo_add_test(${name} SOURCES ${src} LIBS ${A_LIBS})
    endif()
  endforeach()
endfunction()

# kivo_library(<name> <dir> LIBS <libs...>): a static library of every .cpp
# below dir (tests/ excluded).
function(kivo_library name dir)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  # Leave out tests/ below dir (matched on the path inside dir, so the
  # checkout's own location never matters).
  set(kept)
  foreach(f ${srcs})
    file(RELATIVE_PATH rel ${dir} ${f})
    if(NOT rel MATCHES "(^|/)tests/")
      list(APPEND kept ${f})
    endif()
  endforeach()
  set(srcs ${kept})
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${dir} ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()
