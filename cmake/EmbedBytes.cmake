# Writes a file's bytes as a C++ array, so a program carries them as constant data:
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=Name -DHEADER=Name.h -P EmbedBytes.cmake
# defines Name (the bytes) and NameEnd (one past the last), as HEADER declares them.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line keeps the generated file readable.
string(REPEAT "0x..," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
math(EXPR length "${digits} / 2")
file(WRITE ${OUTPUT}.new
"// Generated from ${INPUT} by cmake/EmbedBytes.cmake; ${length} bytes.
#include \"${HEADER}\"

extern const std::uint8_t ${SYMBOL}[] = {
    ${bytes}
};
extern const std::uint8_t *const ${SYMBOL}End = ${SYMBOL} + sizeof ${SYMBOL};
")
# Unchanged contents keep the old file, so nothing that uses it is rebuilt.
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
