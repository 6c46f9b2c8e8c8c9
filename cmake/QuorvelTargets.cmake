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
