# On-device dictation runs on the sherpa-onnx speech runtime: the prebuilt C-API and ONNX Runtime
# libraries of the npm package that scripts/install-deps puts into third_party/npm. The package
# ships no header; src/dictation/SherpaOnnxApi.h declares the few functions used.
#
# Defines the interface target quorvel_sherpa (for programs that call the runtime directly) when the
# libraries are there, and QUORVEL_SHERPA_VERSION, the release pinned in scripts/npm-packages.txt (the runtime must report
# exactly this version before the transcriber uses it).

file(STRINGS "${CMAKE_SOURCE_DIR}/scripts/npm-packages.txt" _sherpa_pin REGEX "^sherpa-onnx-linux-x64@")
string(REGEX REPLACE "^sherpa-onnx-linux-x64@" "" QUORVEL_SHERPA_VERSION "${_sherpa_pin}")

set(_sherpa_dir "${CMAKE_SOURCE_DIR}/third_party/npm/node_modules/sherpa-onnx-linux-x64")
if(NOT QUORVEL_SHERPA_VERSION OR NOT EXISTS "${_sherpa_dir}/libsherpa-onnx-c-api.so"
    OR NOT EXISTS "${_sherpa_dir}/libonnxruntime.so" OR NOT CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  message(WARNING "sherpa-onnx not found: run scripts/install-deps; on-device dictation is left out of this build")
  return()
endif()

add_library(quorvel_sherpa_c_api SHARED IMPORTED)
set_target_properties(quorvel_sherpa_c_api PROPERTIES IMPORTED_LOCATION "${_sherpa_dir}/libsherpa-onnx-c-api.so")
add_library(quorvel_sherpa_onnxruntime SHARED IMPORTED)
set_target_properties(quorvel_sherpa_onnxruntime PROPERTIES IMPORTED_LOCATION "${_sherpa_dir}/libonnxruntime.so")
add_library(quorvel_sherpa INTERFACE)
target_link_libraries(quorvel_sherpa INTERFACE quorvel_sherpa_c_api quorvel_sherpa_onnxruntime)
# The application opens the runtime when dictation first asks for it (dictation/SpeechRecognizer),
# by this file name: the build's programs find it in its folder, an installed one beside itself.
set(QUORVEL_SHERPA_LIBRARY "libsherpa-onnx-c-api.so")
list(APPEND CMAKE_BUILD_RPATH "${_sherpa_dir}")
message(STATUS "sherpa-onnx ${QUORVEL_SHERPA_VERSION}: prebuilt libraries in ${_sherpa_dir}")
