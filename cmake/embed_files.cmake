# Writes a C++ source that carries files as byte arrays, for programs that need data files of
# the source tree at run time without reading the source tree. Run with cmake -P:
#   OUTPUT    the source to write
#   HEADER    the header declaring the function (included first)
#   FUNCTION  the function's qualified name; it returns std::span<const EmbeddedFile>
#   NAMESPACE where EmbeddedFile and the function live
#   FILES     the files, separated by "|"; each is named by its file name
string(REPLACE "|" ";" files "${FILES}")
set(arrays "")
set(entries "")
set(n 0)
foreach(file ${files})
  get_filename_component(name ${file} NAME)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const unsigned char kFile${n}[] = {${bytes}0};\n")
  string(APPEND entries "    {\"${name}\", std::string_view(reinterpret_cast<const char*>(kFile${n}), ${size})},\n")
  math(EXPR n "${n} + 1")
endforeach()
set(text "// Written by the build from the files it names; do not edit.\n#include \"${HEADER}\"\n\nnamespace ${NAMESPACE} {\nnamespace {\n\n${arrays}\nconst EmbeddedFile kFiles[] = {\n${entries}};\n\n}  // namespace\n\nstd::span<const EmbeddedFile> ${FUNCTION}() { return kFiles; }\n\n}  // namespace ${NAMESPACE}\n")
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
