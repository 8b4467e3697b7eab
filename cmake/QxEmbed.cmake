# qx_embed_binary_file(<target> FUNCTION <name> FILE <path> FILE_VERSION <days after 1.1.2000>
#                      [NO_COMPRESS] [RESTORE_FILE_AGE])
# Embeds the file as a binary-file component (library/core/QXBinaryFile.h):
# the target gets the generated embedded/<name>.h and .cpp with
#   void <name>(TCustomBinaryFile &File);
# which reads the component's stored form into File. The file is deflated
# unless NO_COMPRESS; a file written back is dated by FILE_VERSION unless
# RESTORE_FILE_AGE keeps the date of the source file.
function(qx_embed_binary_file target)
  cmake_parse_arguments(ARG "NO_COMPRESS;RESTORE_FILE_AGE" "FUNCTION;FILE;FILE_VERSION" "" ${ARGN})
  if(NOT ARG_FUNCTION OR NOT ARG_FILE OR "${ARG_FILE_VERSION}" STREQUAL "")
    message(FATAL_ERROR "qx_embed_binary_file: FUNCTION, FILE and FILE_VERSION are required")
  endif()
  get_filename_component(source ${ARG_FILE} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/embedded)
  set(options)
  if(ARG_NO_COMPRESS)
    list(APPEND options --no-compress)
  endif()
  if(ARG_RESTORE_FILE_AGE)
    list(APPEND options --restore-file-age)
  endif()
  add_custom_command(
    OUTPUT ${folder}/${ARG_FUNCTION}.cpp ${folder}/${ARG_FUNCTION}.h
    COMMAND qx_embed_binaryfile ${source} ${folder} ${ARG_FUNCTION} ${ARG_FILE_VERSION} ${options}
    DEPENDS ${source} qx_embed_binaryfile
    COMMENT "Embedding ${ARG_FILE} as ${ARG_FUNCTION}"
    VERBATIM)
  target_sources(${target} PRIVATE ${folder}/${ARG_FUNCTION}.cpp ${folder}/${ARG_FUNCTION}.h)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
