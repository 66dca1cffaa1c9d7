# Turns one PNG file into a C++ source holding its bytes as the asset with the
# given number. Run at build time: cmake -DINPUT=... -DOUTPUT=... -DID=... -P embed_asset.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
if(digits EQUAL 0)
  message(FATAL_ERROR "${INPUT} is empty")
endif()
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes to a line.
string(REPEAT "0x..," 16 line_pattern)
string(REGEX REPLACE "(${line_pattern})" "\\1\n    " bytes "${bytes}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${name} when building; do not edit.
#include \"platform/assets.h\"

namespace toolkit {
namespace {
const unsigned char bytes[] = {
    ${bytes}
};
}  // namespace
extern const Asset asset${ID};
const Asset asset${ID} = {${ID}, bytes, sizeof bytes};
}  // namespace toolkit
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
