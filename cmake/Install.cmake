# `cmake --install <build> --prefix <prefix>`: the application, the libraries it links from outside
# the system (the on-device models' prebuilt libraries, which it opens at first use; with shared
# project libraries, those too), the PDF reader program,
# its desktop entry and its icon, where a freedesktop desktop finds them.
include(GNUInstallDirs)

set(_quorvel_private_libdir "${CMAKE_INSTALL_LIBDIR}/quorvel")
set_target_properties(quorvel PROPERTIES INSTALL_RPATH "$ORIGIN/../${_quorvel_private_libdir}")
install(TARGETS quorvel RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

if(QUORVEL_SHARED_LIBS)
  # (The QML module itself is read from its import path, set when the program is built.)
  foreach(_lib quorvel_base quorvel_platform quorvel_core quorvel_qml quorvel_shell)
    if(TARGET ${_lib})
      set_target_properties(${_lib} PROPERTIES INSTALL_RPATH "$ORIGIN")
      install(TARGETS ${_lib} LIBRARY DESTINATION "${_quorvel_private_libdir}")
    endif()
  endforeach()
endif()

# The PDF reader, started by the program for each PDF it reads: beside its private libraries.
install(TARGETS quorvel_pdf_reader RUNTIME DESTINATION "${_quorvel_private_libdir}")

# Prebuilt libraries the build opens where the package manager left them: installed beside the
# application under the names it asks for (their sonames), with the file names they have.
foreach(_imported quorvel_llama_llama quorvel_llama_ggml quorvel_llama_ggml_base quorvel_sherpa_c_api
    quorvel_sherpa_onnxruntime)
  if(TARGET ${_imported})
    get_target_property(_file ${_imported} IMPORTED_LOCATION)
    get_filename_component(_dir "${_file}" DIRECTORY)
    # The prebuilt libraries load their own companions (backends, providers) from their folder.
    file(GLOB _companions "${_dir}/*.so" "${_dir}/*.so.*")
    install(FILES ${_companions} DESTINATION "${_quorvel_private_libdir}")
  endif()
endforeach()

install(FILES "${CMAKE_SOURCE_DIR}/src/app/install/quorvel.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${CMAKE_SOURCE_DIR}/src/app/install/quorvel.svg"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
