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

# qx_windows_app(TARGET PRODUCT name DESCRIPTION text COMMENTS text): makes TARGET a GUI
# program (no console window), stripped, carrying the manifest (runs as the invoking user,
# per-monitor DPI awareness, Windows 10 and 11), the application icon and the version
# information the file's Properties page shows. Its entry point (windows-app/entry.c) limits
# the DLL search to System32 before anything else runs.
set(QX_WINDOWS_APP_DIR ${CMAKE_CURRENT_LIST_DIR}/windows-app)
set(QX_APP_ICON ${CMAKE_SOURCE_DIR}/assets/images/quorvex-setup.ico)
function(qx_windows_app target)
  cmake_parse_arguments(A "" "PRODUCT;DESCRIPTION;COMMENTS" "" ${ARGN})
  set(QX_RES_NAME ${target})
  set(QX_RES_PRODUCT "${A_PRODUCT}")
  set(QX_RES_DESCRIPTION "${A_DESCRIPTION}")
  set(QX_RES_COMMENTS "${A_COMMENTS}")
  set(v ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH} 0)
  list(JOIN v "." QX_RES_VERSION4)
  list(JOIN v "," QX_RES_VERSION_COMMAS)
  set(QX_RES_ICON ${QX_APP_ICON})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(QX_RES_MANIFEST ${dir}/app.manifest)
  configure_file(${QX_WINDOWS_APP_DIR}/app.manifest.in ${QX_RES_MANIFEST} @ONLY)
  configure_file(${QX_WINDOWS_APP_DIR}/app.rc.in ${dir}/app.rc @ONLY)
  # windres reads the files the script names but reports no dependencies on them.
  set_source_files_properties(${dir}/app.rc PROPERTIES
    OBJECT_DEPENDS "${QX_RES_MANIFEST};${QX_RES_ICON}")
  target_sources(${target} PRIVATE ${dir}/app.rc ${QX_WINDOWS_APP_DIR}/entry.c)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  target_link_options(${target} PRIVATE -s -Wl,--entry=qx_entry)
endfunction()
