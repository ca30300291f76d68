# Hardening of every program, and what makes the Windows build reproducible. The flags are
# read back from the finished binaries by the hardening_check test (cmake/check-hardening).

if(WIN32)
  # The PE header's flags: relocatable anywhere in the 64-bit address space (ASLR with high
  # entropy), data never executable (DEP), and no compatibility shims for Terminal Server.
  # No link time stamp in the header, so that two builds of one commit are the same bytes.
  add_link_options(-Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat -Wl,--tsaware
                   -Wl,--no-insert-timestamp)
  # Stack canaries (the counterpart of MSVC's /GS); given to the link too, which then takes
  # the toolchain's static libssp.
  add_compile_options(-fstack-protector-strong)
  add_link_options(-fstack-protector-strong)
  # Nothing of the folders the build ran in may reach the binary (__FILE__ and the like).
  add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
                      -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
else()
  # Debian's usual hardening: stack canaries and stack-clash probes, position-independent
  # executables, full RELRO (relocations resolved at start, then made read-only), and
  # _FORTIFY_SOURCE, which needs optimisation and is left out of Debug and sanitizer builds.
  add_compile_options(-fstack-protector-strong -fstack-clash-protection)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
  add_link_options(-Wl,-z,relro -Wl,-z,now)
  if(QX_SANITIZE STREQUAL "" AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
    set(QX_HARDENED ON)
  endif()
endif()
