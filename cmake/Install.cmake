# cmake/Install.cmake — what `cmake --install` puts where, under the install prefix:
#   bin/quillibrant                           the launcher: starts the game from its data folder
#   libexec/quillibrant/quillibrant           the game itself (it reads assets/ from its working directory)
#   share/quillibrant/assets/                 the game's assets
#   share/applications/quillibrant.desktop    the menu entry (runs the launcher)
#   share/icons/hicolor/64x64/apps/quillibrant.png   the icon (assets/icon.png)
# The launcher finds the game and its data relative to itself, so the tree can be moved.
#
# Included once by the top-level CMakeLists.txt. The same file also runs at install time
# (QUILL_WRITE_DESKTOP_ENTRY set, see the bottom) to write the menu entry, whose Exec line
# needs the prefix given to `cmake --install --prefix`, which may differ from the configured one.

if(QUILL_WRITE_DESKTOP_ENTRY)
  set(launcher "${CMAKE_INSTALL_PREFIX}/${QUILL_BINDIR}/quillibrant")
  if(launcher MATCHES "[] \t\"'\\\\$`<>|&;()*?#~[]")
    # A path with reserved characters is quoted, with \ " ` $ escaped (desktop entry rules).
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" launcher "${launcher}")
    set(launcher "\"${launcher}\"")
  endif()
  file(READ "${QUILL_DESKTOP_TEMPLATE}" entry)
  string(REPLACE "@LAUNCHER@" "${launcher}" entry "${entry}")
  file(WRITE "${QUILL_DESKTOP_STAGE}/quillibrant.desktop" "${entry}")
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${QUILL_DATADIR}/applications"
       TYPE FILE FILES "${QUILL_DESKTOP_STAGE}/quillibrant.desktop")
  return()
endif()

if(NOT TARGET quillibrant)
  return()
endif()
include(GNUInstallDirs)

set(QUILL_DATA_DIR "${CMAKE_INSTALL_DATADIR}/quillibrant")
set(QUILL_GAME_DIR "${CMAKE_INSTALL_LIBEXECDIR}/quillibrant")

install(TARGETS quillibrant RUNTIME DESTINATION "${QUILL_GAME_DIR}")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/assets/" DESTINATION "${QUILL_DATA_DIR}/assets"
        PATTERN "icon.png" EXCLUDE)

file(RELATIVE_PATH QUILL_BIN_TO_DATA "/${CMAKE_INSTALL_BINDIR}" "/${QUILL_DATA_DIR}")
file(RELATIVE_PATH QUILL_BIN_TO_GAME "/${CMAKE_INSTALL_BINDIR}" "/${QUILL_GAME_DIR}/quillibrant")
configure_file("${PROJECT_SOURCE_DIR}/packaging/quillibrant.in"
               "${PROJECT_BINARY_DIR}/packaging/quillibrant" @ONLY)
install(PROGRAMS "${PROJECT_BINARY_DIR}/packaging/quillibrant" DESTINATION "${CMAKE_INSTALL_BINDIR}")

install(CODE "
  set(QUILL_WRITE_DESKTOP_ENTRY ON)
  set(QUILL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(QUILL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(QUILL_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/packaging/quillibrant.desktop.in\")
  set(QUILL_DESKTOP_STAGE \"${PROJECT_BINARY_DIR}/packaging/install\")
  include(\"${CMAKE_CURRENT_LIST_FILE}\")
")

install(FILES "${PROJECT_SOURCE_DIR}/assets/icon.png"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps" RENAME quillibrant.png)
