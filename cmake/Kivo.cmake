# The tests' own code (not the code under test) compiles fastest at -O1,
# and only ever needs line tables for a backtrace.
# In a Debug tree they are unoptimised, unless the test does heavy work
# (kivo_test_does_heavy_work). One list decides, because CMake keeps only
# the first of two equal options: an -O1 added after the -O0 would vanish
# where the folder's options already hold an -O1.
set(KIVO_TEST_OPTIONS "$<$<CONFIG:RelWithDebInfo>:-O1;-g1>"
  "$<$<CONFIG:Debug>:$<IF:$<BOOL:$<TARGET_PROPERTY:KIVO_HEAVY_TEST>>,-O1,-O0>>")

# kivo_add_test(<name> SOURCES <files...> LIBS <libs...> [GL] [TIMEOUT <s>])
#
# One test executable per call, registered with CTest. Tests run on Qt's
# offscreen platform unless GL is given: those run on an X server of their
# own (scripts/own-x-server starts an Xvfb for each, so programs run side by
# side never take each other's focus or pointer) with Mesa's software OpenGL.
# Each test gets its own HOME and XDG folders so it never touches the user's.
function(kivo_add_test name)
  cmake_parse_arguments(T "GL" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Qt Network too: Qt Test's header reads whether it is linked, and every
  # test shares one precompiled test header built with it.
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test Qt6::Network)
  target_compile_options(${name} PRIVATE ${KIVO_TEST_OPTIONS})
  target_compile_definitions(${name} PRIVATE
    KIVO_PROGRAM_DIR="${KIVO_TEST_PROGRAM_DIR}"
    KIVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  if(T_GL)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/own-x-server $<TARGET_FILE:${name}>)
    set(platform xcb)
  else()
    add_test(NAME ${name} COMMAND ${name})
    set(platform offscreen)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # No session bus: without an address, the first D-Bus use (Qt's
  # accessibility bridge, on the first widget text) forks a bus launcher from
  # a program whose helper threads may hold locks at that moment, which can
  # leave the test waiting for ever; a bus address that does not exist fails
  # at once.
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "DBUS_SESSION_BUS_ADDRESS=unix:path=${home}/.run/no-session-bus;QT_QPA_PLATFORM=${platform};LIBGL_ALWAYS_SOFTWARE=1;HOME=${home};XDG_DATA_HOME=${home}/.local/share;XDG_CONFIG_HOME=${home}/.config;XDG_CACHE_HOME=${home}/.cache;XDG_RUNTIME_DIR=${home}/.run;QT_ASSUME_STDERR_HAS_CONSOLE=1")
  file(MAKE_DIRECTORY ${home}/.run)
  file(CHMOD ${home}/.run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# kivo_test_does_heavy_work(<name>): a test whose own code compares or
# builds many pixels or records (a reference model, a list of thousands of
# mats) is optimised like the code under test in a Debug tree too. It does
# without the shared test header, which is made unoptimised. No fuzz target
# runs its code, so it goes without the fuzzer's coverage counters.
function(kivo_test_does_heavy_work name)
  set_target_properties(${name} PROPERTIES KIVO_HEAVY_TEST ON)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    set_target_properties(${name} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
  endif()
  if(KIVO_FUZZ)
    target_compile_options(${name} PRIVATE ${KIVO_NO_COVERAGE})
  endif()
endfunction()

# The fuzzer's coverage counters, off again for code no fuzz target reads
# files with (pixel kernels that the tests run for minutes).
set(KIVO_NO_COVERAGE -fno-sanitize-coverage=inline-8bit-counters,indirect-calls,trace-cmp,pc-table)
# kivo_without_coverage(<sources...>): those sources, compiled alone.
function(kivo_without_coverage)
  if(KIVO_FUZZ)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${KIVO_NO_COVERAGE}"
      SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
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

# kivo_threads_tests(<names...>): tests that drive the program's helper
# threads (the pool's work, the mat readers, the designer's load, the
# resampler's bands) and run again in the ThreadSanitizer tree
# (KIVO_THREADS), where any report fails them. They carry the label
# "threads"; threads-tests.txt in the build tree names them, for a tree
# that builds only those.
function(kivo_threads_tests)
  set_tests_properties(${ARGN} PROPERTIES LABELS threads)
  set_property(GLOBAL APPEND PROPERTY KIVO_THREADS_TESTS ${ARGN})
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

option(KIVO_UNITY "Compile the libraries in unity batches" ON)

# kivo_library(<name> <dir> LIBS <libs...> [EXCLUDE <folders...>]): a static
# library of every .cpp below dir (tests/ excluded, and the folders of dir
# EXCLUDE names, such as a program's main/).
function(kivo_library name dir)
  cmake_parse_arguments(A "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  # Leave out tests/ below dir and the excluded folders (matched on the path
  # inside dir, so the checkout's own location never matters).
  set(kept)
  foreach(f ${srcs})
    file(RELATIVE_PATH rel ${dir} ${f})
    set(excluded FALSE)
    foreach(x ${A_EXCLUDE})
      string(FIND "${rel}" "${x}/" at)
      if(at EQUAL 0)
        set(excluded TRUE)
      endif()
    endforeach()
    if(NOT excluded AND NOT rel MATCHES "(^|/)tests/")
      list(APPEND kept ${f})
    endif()
  endforeach()
  set(srcs ${kept})
  # In a unity build, sources that read the X11 or GLX headers (whose
  # macros None, Bool and Status would leak into the next source of the
  # batch) or open a namespace for the whole file compile alone.
  foreach(f ${srcs})
    if(f MATCHES "\\.cpp$")
      file(STRINGS ${f} alone REGEX "^(#include <(X11/|GL/glx\\.h)|using namespace )")
      if(alone)
        set_source_files_properties(${f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
  add_library(${name} STATIC ${srcs})
  # Compiled in batches of eight sources: each batch reads the headers once.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${KIVO_UNITY})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

# ---- Precompiled headers (GCC and clang)
# The standard and Qt headers most sources read are compiled once per build
# tree: one header for the libraries and programs, one (with Qt Test) for
# the tests. A header is reused only where every macro it was made with is
# defined the same way (and, for clang, with the same sanitizers), so the two
# donors link exactly Qt Widgets (and Qt Test and Network, whose macro Qt
# Test reads); the users may define more.
option(KIVO_PCH "Precompile the common standard and Qt headers" ON)
set(KIVO_PCH_HEADERS
  <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <limits> <map>
  <memory> <optional> <stdexcept> <string> <utility> <vector>
  <QAction> <QApplication> <QBuffer> <QCheckBox> <QColor> <QComboBox> <QDialog>
  <QDir> <QDockWidget> <QFile> <QFileInfo> <QFont> <QGroupBox> <QHBoxLayout>
  <QImage> <QKeyEvent> <QLabel> <QLineEdit> <QListWidget> <QMenu> <QMouseEvent>
  <QPainter> <QPainterPath> <QPixmap> <QPushButton> <QRegularExpression>
  <QSaveFile> <QSlider> <QString> <QStringList> <QTextStream> <QTimer>
  <QToolBar> <QToolButton> <QVBoxLayout> <QWidget>)
set(KIVO_TEST_PCH_HEADERS ${KIVO_PCH_HEADERS} <QtTest> <QTemporaryDir> <QSignalSpy>)
# Qt Test names each test's own folders in two macros, which would make the
# header differ per folder; the tests find their data through
# KIVO_SOURCE_DIR and KIVO_PROGRAM_DIR instead (QFINDTESTDATA still looks
# beside the test's source).
set(KIVO_TEST_PCH_OPTIONS -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)

if(KIVO_PCH AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  set(KIVO_USE_PCH ON)
  # ccache caches sources that use a precompiled header only with this
  # sloppiness, whoever starts the build.
  foreach(lang C CXX)
    if(CMAKE_${lang}_COMPILER_LAUNCHER MATCHES "(^|/)ccache$")
      set(CMAKE_${lang}_COMPILER_LAUNCHER /usr/bin/env
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${CMAKE_${lang}_COMPILER_LAUNCHER})
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/kivo_pch.cpp CONTENT "// Only carries the precompiled headers.\n")
  add_library(kivo_pch OBJECT ${CMAKE_BINARY_DIR}/kivo_pch.cpp)
  target_link_libraries(kivo_pch PRIVATE Qt6::Widgets)
  target_precompile_headers(kivo_pch PRIVATE ${KIVO_PCH_HEADERS})
  add_library(kivo_test_pch OBJECT ${CMAKE_BINARY_DIR}/kivo_pch.cpp)
  target_link_libraries(kivo_test_pch PRIVATE Qt6::Widgets Qt6::Test Qt6::Network)
  target_precompile_headers(kivo_test_pch PRIVATE ${KIVO_TEST_PCH_HEADERS})
  set_target_properties(kivo_pch kivo_test_pch PROPERTIES AUTOMOC OFF)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Without a time stamp inside, a header made again from the same
    # sources is the same file, and ccache can hit on its users.
    target_compile_options(kivo_pch PRIVATE -Xclang -fno-pch-timestamp)
    target_compile_options(kivo_test_pch PRIVATE -Xclang -fno-pch-timestamp)
  endif()
  target_compile_options(kivo_test_pch PRIVATE ${KIVO_TEST_OPTIONS} ${KIVO_TEST_PCH_OPTIONS})
else()
  set(KIVO_USE_PCH OFF)
endif()

# Whether target (or anything it links, followed through the targets of
# this build and the imported ones) links lib. Sets <var> in the caller.
function(kivo_links target lib var)
  set(todo ${target})
  set(seen)
  set(found OFF)
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR t MATCHES "^\\$<" OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(aliased ${t} ALIASED_TARGET)
    if(aliased)
      set(t ${aliased})
    endif()
    if(t STREQUAL lib)
      set(found ON)
      break()
    endif()
    get_target_property(imported ${t} IMPORTED)
    get_target_property(type ${t} TYPE)
    set(deps)
    if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(deps ${t} LINK_LIBRARIES)
    endif()
    get_target_property(ideps ${t} INTERFACE_LINK_LIBRARIES)
    foreach(d ${deps} ${ideps})
      if(d AND NOT d MATCHES "-NOTFOUND$")
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" d "${d}")
        list(APPEND todo ${d})
      endif()
    endforeach()
  endwhile()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# Every target made in dir or a folder below it, into <var>.
function(kivo_targets_below dir var)
  set(found "")
  set(todo ${dir})
  while(todo)
    list(POP_FRONT todo d)
    get_property(targets DIRECTORY ${d} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${d} PROPERTY SUBDIRECTORIES)
    list(APPEND found ${targets})
    list(APPEND todo ${subdirs})
  endwhile()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# Every C++ library and program below dir that links Qt Widgets reuses the
# precompiled headers: the tests the test header, the rest the other one.
function(kivo_apply_pch dir)
  if(NOT KIVO_USE_PCH)
    return()
  endif()
  kivo_targets_below(${dir} targets)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(t MATCHES "^kivo_(test_)?pch$" OR NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(own ${t} PRECOMPILE_HEADERS)
    get_target_property(reused ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(disabled ${t} DISABLE_PRECOMPILE_HEADERS)
    if(own OR reused OR disabled)
      continue()
    endif()
    kivo_links(${t} Qt6::Widgets widgets)
    if(NOT widgets)
      continue()
    endif()
    # moc's sources are small (the tests' are empty): loading the header
    # would cost them more than it saves.
    get_target_property(bin ${t} BINARY_DIR)
    set_source_files_properties(${bin}/${t}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${t}
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    kivo_links(${t} Qt6::Test test)
    kivo_links(${t} Qt6::Network network) # Qt Test reads its macro
    if(test AND NOT network)
      continue()
    elseif(test)
      target_precompile_headers(${t} REUSE_FROM kivo_test_pch)
      target_compile_options(${t} PRIVATE ${KIVO_TEST_PCH_OPTIONS})
    else()
      target_precompile_headers(${t} REUSE_FROM kivo_pch)
    endif()
  endforeach()
endfunction()

# Every target's automatic moc step runs moc through cmake/moc.sh.in, which
# leaves out the compiler's implicit include folders.
function(kivo_quick_moc dir)
  if(NOT KIVO_MOC)
    return()
  endif()
  kivo_targets_below(${dir} targets)
  foreach(t ${targets})
    get_target_property(automoc ${t} AUTOMOC)
    if(automoc)
      set_target_properties(${t} PROPERTIES AUTOMOC_EXECUTABLE ${KIVO_MOC})
    endif()
  endforeach()
endfunction()

function(kivo_make_quick_moc)
  get_target_property(real Qt6::moc LOCATION)
  if(NOT real)
    return() # CMake's own search finds moc then
  endif()
  set(dropped "")
  foreach(d ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    string(APPEND dropped "|-I${d}")
  endforeach()
  string(SUBSTRING "${dropped}" 1 -1 dropped)
  set(KIVO_MOC_REAL ${real})
  set(KIVO_MOC_DROPPED ${dropped})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/moc.sh.in ${CMAKE_BINARY_DIR}/kivo-moc.sh @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(KIVO_MOC ${CMAKE_BINARY_DIR}/kivo-moc.sh PARENT_SCOPE)
endfunction()

# kivo_widget_free(<target> <dir>): the library and everything it links are
# kept free of Qt Widgets. Whether it links them is checked once every
# target of the build is known (a configure error otherwise); whether a
# source below dir includes a Qt Widgets header (which a spelling like
# <QtWidgets/QWidget> would let through the compiler, the Gui include path
# reaching it) is a test.
function(kivo_check_widget_free target)
  kivo_links(${target} Qt6::Widgets widgets)
  if(widgets)
    message(FATAL_ERROR "${target} links Qt Widgets, which it must build without")
  endif()
endfunction()
function(kivo_widget_free target dir)
  # A deferred call reads its arguments when it runs: the name goes in now.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${PROJECT_SOURCE_DIR}\" CALL kivo_check_widget_free ${target})")
  get_target_property(widget_dirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
  add_test(NAME ${target}_widget_free COMMAND ${CMAKE_COMMAND}
    "-DKIVO_DIR=${dir}" "-DKIVO_WIDGET_DIRS=${widget_dirs}"
    -P ${PROJECT_SOURCE_DIR}/cmake/KivoWidgetFree.cmake)
endfunction()
