# Compiler cache, warnings, sanitizers and strict Qt defines shared by every target.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

add_library(quorvel_options INTERFACE)
target_compile_options(quorvel_options INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
# Libraries found through pkg-config (libsecret, AT-SPI) bring -pthread; every target takes it, so that
# the precompiled header of quorvel_base stays usable by the targets that reuse it.
target_compile_options(quorvel_options INTERFACE -pthread)
target_link_options(quorvel_options INTERFACE -pthread)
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
