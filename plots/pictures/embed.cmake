# Turns a picture file into a C++ source holding its bytes:
#   cmake -DINPUT=map.pcx -DOUTPUT=map_pcx.cpp -DNAME=kMapPicture -P embed.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n    " bytes "${bytes}")
get_filename_component(source "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
"// Made from ${source} at build time; do not edit.\n"
"#include <cstddef>\n#include <cstdint>\n\n"
"namespace tellux {\n"
"extern const uint8_t ${NAME}[];\nextern const size_t ${NAME}Size;\n"
"const uint8_t ${NAME}[] = {\n    ${bytes}\n};\n"
"const size_t ${NAME}Size = ${size};\n"
"} // namespace tellux\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
