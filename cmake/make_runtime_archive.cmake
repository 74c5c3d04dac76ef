# Writes the browser runtime archive and the launcher's source with its address and digest. Run
# with cmake -P and:
#   LIST     the runtime's files (bundle/runtime_placeholders.txt)
#   LIBRARY  the runtime stand-in the build makes, packed as the runtime's libcef.dll
#   STAGING  a folder of the build to lay the files out in
#   ARCHIVE  the archive to write (build/cef-156.zip)
#   URL      the address the launcher downloads from
#   SHA256   the digest it expects; empty: the digest of the archive written here
#   OUTPUT   the source file to write (rewritten only when it changes)
file(REMOVE_RECURSE "${STAGING}")
file(MAKE_DIRECTORY "${STAGING}")
file(STRINGS "${LIST}" lines)
set(top_names "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" path)
  if(path STREQUAL "" OR path MATCHES "^#")
    continue()
  endif()
  if(path MATCHES "/$")
    file(MAKE_DIRECTORY "${STAGING}/${path}")
  elseif(path STREQUAL "libcef.dll")
    file(COPY_FILE "${LIBRARY}" "${STAGING}/${path}")
  else()
    file(WRITE "${STAGING}/${path}" "placeholder for ${path} of the browser runtime: the real file is not part of this build\n")
  endif()
  string(REGEX REPLACE "/.*$" "" top "${path}")
  list(APPEND top_names "${top}")
endforeach()
list(REMOVE_DUPLICATES top_names)
file(REMOVE "${ARCHIVE}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${ARCHIVE}" --format=zip "--mtime=2020-01-01 00:00:00 UTC" ${top_names}
  WORKING_DIRECTORY "${STAGING}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot write ${ARCHIVE}")
endif()
if(SHA256 STREQUAL "")
  file(SHA256 "${ARCHIVE}" SHA256)
endif()
string(TOLOWER "${SHA256}" SHA256)
file(WRITE "${OUTPUT}.new"
  "// Written by cmake/make_runtime_archive.cmake.\n"
  "#include \"launcher/game/cef_build_settings.h\"\n\n"
  "namespace game {\n\n"
  "extern const std::string_view kCefBuildUrl = \"${URL}\";\n"
  "extern const std::string_view kCefBuildSha256 = \"${SHA256}\";\n\n"
  "}  // namespace game\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
