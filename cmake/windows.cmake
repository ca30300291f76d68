# Dependencies of the Windows build. Nothing from the host's /usr/include or /usr/lib may
# reach the mingw compiler (glibc headers), so each dependency comes in on its own terms.

# Resources (manifest, icon, version) are compiled with windres.
enable_language(RC)

# Win32 with its wide-character (W) functions, Windows 10 declarations, and no min/max macros
# breaking std::min and std::max.
add_compile_definitions(UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)

# GoogleTest from the source Debian ships, built with the cross compiler. Its own warnings
# are not ours to fix: it is built without our warning flags.
set(QX_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
get_directory_property(qx_saved_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
add_subdirectory(${QX_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${qx_saved_options}")
foreach(t gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${t})
    add_library(GTest::${t} ALIAS ${t})
  endif()
endforeach()

# nlohmann/json is header-only: stage just its folder so that the include path carries no
# other host header, under the target name its own package config gives.
set(QX_NLOHMANN_INCLUDE /usr/include/nlohmann CACHE PATH "nlohmann/json header folder")
set(qx_staged_include ${CMAKE_BINARY_DIR}/staged-include)
file(COPY ${QX_NLOHMANN_INCLUDE} DESTINATION ${qx_staged_include})
add_library(qx_nlohmann_json INTERFACE)
target_include_directories(qx_nlohmann_json SYSTEM INTERFACE ${qx_staged_include})
add_library(nlohmann_json::nlohmann_json ALIAS qx_nlohmann_json)
