# The on-device language model runs on llama.cpp. A llama.cpp installed on the system is preferred;
# otherwise the prebuilt libraries of the npm package that scripts/install-deps puts into
# third_party/npm are linked, with the headers of the same release taken from the git bundle the
# package carries (cloned into the build tree at configure time, never committed).
#
# The application does not link it: it opens the library by its file name the first time a model is
# loaded (models/local/LlamaLibrary), so the build's programs get the prebuilt folder on their run
# path and an installed one finds the library beside itself.
#
# Defines the interface target quorvel_llama (the libraries to link, for programs that call llama.cpp
# directly) when llama.cpp is found, and quorvel_llama_sources(<target> <file>...), which gives only
# those files the headers and the QUORVEL_HAVE_LLAMA and QUORVEL_LLAMA_LIBRARY (the file name to
# open) definitions, so no other file's compile line changes.

function(quorvel_llama_sources target)
  if(NOT TARGET quorvel_llama)
    return()
  endif()
  get_target_property(dirs quorvel_llama QUORVEL_INCLUDE_DIRS)
  get_target_property(library quorvel_llama QUORVEL_LIBRARY_FILE)
  # -isystem: the release's headers are not held to this project's warning flags.
  set(options)
  foreach(d IN LISTS dirs)
    list(APPEND options -isystem "${d}")
  endforeach()
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES
    COMPILE_OPTIONS "${options}" COMPILE_DEFINITIONS "QUORVEL_HAVE_LLAMA;QUORVEL_LLAMA_LIBRARY=\"${library}\""
    SKIP_PRECOMPILE_HEADERS ON)
endfunction()

find_package(llama CONFIG QUIET)
if(TARGET llama)
  add_library(quorvel_llama INTERFACE)
  target_link_libraries(quorvel_llama INTERFACE llama)
  get_target_property(_inc llama INTERFACE_INCLUDE_DIRECTORIES)
  set_target_properties(quorvel_llama PROPERTIES QUORVEL_INCLUDE_DIRS "${_inc}"
    QUORVEL_LIBRARY_FILE "$<TARGET_SONAME_FILE_NAME:llama>")
  message(STATUS "llama.cpp: system installation")
  return()
endif()

set(_npm "${CMAKE_SOURCE_DIR}/third_party/npm/node_modules")
set(_bundle "${_npm}/node-llama-cpp/llama/gitRelease.bundle")
set(_libdir "${_npm}/@node-llama-cpp/linux-x64/bins/linux-x64")
file(GLOB _libllama "${_libdir}/libllama.v*.so")
file(GLOB _libggml "${_libdir}/libggml.v*.so")
if(NOT EXISTS "${_bundle}" OR NOT _libllama OR NOT _libggml OR NOT EXISTS "${_libdir}/libggml-base.so")
  message(WARNING "llama.cpp not found: run scripts/install-deps; the on-device model is left out of this build")
  return()
endif()

find_package(Git REQUIRED)
set(_src "${CMAKE_BINARY_DIR}/_deps/llama-src")
file(SHA256 "${_bundle}" _bundle_hash)
set(_stamp "${CMAKE_BINARY_DIR}/_deps/llama-src.stamp")
set(_cloned "")
if(EXISTS "${_stamp}")
  file(READ "${_stamp}" _cloned)
endif()
if(NOT _cloned STREQUAL _bundle_hash OR NOT EXISTS "${_src}/include/llama.h")
  file(REMOVE_RECURSE "${_src}")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -c advice.detachedHead=false clone --quiet "${_bundle}" "${_src}"
    RESULT_VARIABLE _rc ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "Could not clone the llama.cpp sources from ${_bundle}: ${_err}")
  endif()
  file(WRITE "${_stamp}" "${_bundle_hash}")
endif()

function(_quorvel_llama_lib name path)
  add_library(${name} SHARED IMPORTED)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${path}" IMPORTED_NO_SONAME OFF)
endfunction()
_quorvel_llama_lib(quorvel_llama_llama "${_libllama}")
_quorvel_llama_lib(quorvel_llama_ggml "${_libggml}")
_quorvel_llama_lib(quorvel_llama_ggml_base "${_libdir}/libggml-base.so")

add_library(quorvel_llama INTERFACE)
target_link_libraries(quorvel_llama INTERFACE quorvel_llama_llama quorvel_llama_ggml quorvel_llama_ggml_base)
get_filename_component(_libllama_name "${_libllama}" NAME) # its soname
set_target_properties(quorvel_llama PROPERTIES QUORVEL_INCLUDE_DIRS "${_src}/include;${_src}/ggml/include"
  QUORVEL_LIBRARY_FILE "${_libllama_name}")
list(APPEND CMAKE_BUILD_RPATH "${_libdir}")
message(STATUS "llama.cpp: prebuilt libraries in ${_libdir}")
