# Small helpers shared by the package CMakeLists.txt files.

# qx_platform(VAR name...): appends name_posix.cpp (or name_windows.cpp on Windows) to VAR.
function(qx_platform var)
  set(out ${${var}})
  foreach(name IN LISTS ARGN)
    if(WIN32)
      list(APPEND out ${name}_windows.cpp)
    else()
      list(APPEND out ${name}_posix.cpp)
    endif()
  endforeach()
  set(${var} ${out} PARENT_SCOPE)
endfunction()

# qx_test(NAME SOURCES... [DEPS libs...]): one GoogleTest binary registered with ctest.
function(qx_test name)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_DEPS} qx_testutil GTest::gtest GTest::gtest_main GTest::gmock)
  if(TARGET qx_fake_tool)
    add_dependencies(${name} qx_fake_tool)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QX_SOURCE_DIR=${CMAKE_SOURCE_DIR}" TIMEOUT 600)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# qx_wmain(TARGET): the target's entry is wmain/wWinMain, which receives the command line as
# UTF-16 on Windows; nothing elsewhere.
function(qx_wmain target)
  if(WIN32)
    target_link_options(${target} PRIVATE -municode)
  endif()
endfunction()

# qx_platform_test(VAR name...): appends name_posix_test.cpp (or name_windows_test.cpp on
# Windows) to VAR, for test cases that only make sense on one platform.
function(qx_platform_test var)
  set(out ${${var}})
  foreach(name IN LISTS ARGN)
    if(WIN32)
      list(APPEND out ${name}_windows_test.cpp)
    else()
      list(APPEND out ${name}_posix_test.cpp)
    endif()
  endforeach()
  set(${var} ${out} PARENT_SCOPE)
endfunction()
