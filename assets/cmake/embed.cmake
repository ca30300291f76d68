# cmake -DIN=<file> -DOUT=<file.cpp> -DSYM=<identifier> -P embed.cmake
# Writes a C++ source defining the bytes of IN as quorvex::assets::gen::SYM and SYM_size.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hex_len)
if(hex_len EQUAL 0)
  message(FATAL_ERROR "embed: ${IN} is empty")
endif()
math(EXPR size "${hex_len} / 2")
# Twenty bytes a line keeps the generated file readable in a diff or a debugger.
string(REPEAT "." 40 line)
string(REGEX REPLACE "(${line})" "\\1\n    " hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUT}.tmp"
  "// Generated from ${IN}; do not edit.\n"
  "#include <cstddef>\n\n"
  "namespace quorvex::assets::gen {\n"
  "extern const unsigned char ${SYM}[];\n"
  "extern const size_t ${SYM}_size;\n"
  "alignas(16) const unsigned char ${SYM}[] = {\n    ${bytes}\n};\n"
  "const size_t ${SYM}_size = ${size};\n"
  "}  // namespace quorvex::assets::gen\n")
file(RENAME "${OUT}.tmp" "${OUT}")
