# Compiler cache, warnings, sanitizers and strict Qt defines shared by every target.
# The cache is shared by every clone: paths are taken relative to the source folder (and the build
# folder is not hashed), and compiles that use the precompiled headers stay cacheable.
find_program(CCACHE_PROGRAM ccache)
find_program(ENV_PROGRAM env)
if(CCACHE_PROGRAM AND ENV_PROGRAM)
  set(_quorvel_launcher "${ENV_PROGRAM}" "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" "CCACHE_NOHASHDIR=1"
    "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime" "${CCACHE_PROGRAM}")
  set(CMAKE_C_COMPILER_LAUNCHER ${_quorvel_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_quorvel_launcher})
endif()

add_library(quorvel_options INTERFACE)
target_compile_options(quorvel_options INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
# Libraries found through pkg-config (libsecret, AT-SPI) bring -pthread; every target takes it, so that
# the precompiled header of quorvel_base stays usable by the targets that reuse it.
target_compile_options(quorvel_options INTERFACE -pthread)
target_link_options(quorvel_options INTERFACE -pthread)
# In a unity build each source is included by the unit file, so g++ takes it for a header and warns
# about its own file-local types inside coroutine frames; that warning means nothing there.
if(QUORVEL_UNITY_BUILD)
  target_compile_options(quorvel_options INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()
# Optimised builds put each function and object in a section of its own and link only the sections
# something reaches: less code in the programs, and the code a start runs packed closer (about a MiB
# less resident at start).
target_compile_options(quorvel_options INTERFACE $<$<NOT:$<CONFIG:Debug>>:-ffunction-sections -fdata-sections>)
target_link_options(quorvel_options INTERFACE $<$<NOT:$<CONFIG:Debug>>:-Wl,--gc-sections>)
if(QUORVEL_WERROR)
  target_compile_options(quorvel_options INTERFACE -Werror)
endif()
target_compile_definitions(quorvel_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_URL_CAST_FROM_STRING
  QT_USE_QSTRINGBUILDER
  QT_NO_KEYWORDS
  QT_NO_FOREACH
  QUORVEL_VERSION="${PROJECT_VERSION}")

if(QUORVEL_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${_san})
  add_link_options(-fsanitize=address,undefined)
endif()

# Coroutines need an explicit switch on g++ 12 in some headers.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fcoroutines>)
