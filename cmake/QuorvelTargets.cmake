# Helpers that let each feature folder add sources and tests without editing shared lists.

set(QUORVEL_PCH_HEADERS
  <QtCore/QObject> <QtCore/QString> <QtCore/QByteArray> <QtCore/QList> <QtCore/QHash>
  <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonDocument> <QtCore/QDateTime>
  <QtCore/QUrl> <QtCore/QTimer> <QtCore/QPointer> <optional> <memory> <functional> <vector> <string>)

# quorvel_glob(<out-var> <dir>...): the C++ sources below the folders, leaving out qml/ folders.
function(quorvel_glob out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${CMAKE_SOURCE_DIR}/${dir}/*.cpp" "${CMAKE_SOURCE_DIR}/${dir}/*.h")
    foreach(f IN LISTS found)
      if(NOT f MATCHES "/qml/" AND NOT f MATCHES "/ui/")
        list(APPEND files "${f}")
      endif()
    endforeach()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# quorvel_unity(<target> <batch>): compiles the target's sources <batch> at a time as one unit, which
# parses the shared Qt and project headers once per batch instead of once per file.
function(quorvel_unity target batch)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${QUORVEL_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE ${batch})
endfunction()
