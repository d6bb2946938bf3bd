# cmake/Layers.cmake — the code's layers, from the bottom up, and the check (run when the
# build is configured) that every include points down: a file may include files of its
# own layer and of the layers below, never one above. Each folder of src/ is one library,
# and each library belongs to one layer:
#
#   9  the tests, the benchmarks and the fuzz targets (they may reach anything)
#   8  the tools: programs only (each tool's main and its command), never included from src/
#   7  the entry points: the desktop game, the page, the editor, the worker, the server (src/app)
#   6  the level tools' library: the checker, the level document, the solver (src/levels);
#      the community server's store, API and verifiers, which stand on it (src/server)
#   5  the platforms: sfml (the desktop window), web (the page), scripted (headless)
#   4  the frame runner: one frame of any front end, and the one start-up (src/runner)
#   3  the recordings, run links and racing (src/record)
#   2  the simulator's scripts and traces (src/sim)
#   1  the toolkit every front end shares (src/toolkit: input map, event queue, frame
#      clock, picture replay, sound model), the command-line reader (src/cli), the link
#      coder (src/links), the JSON helpers (src/json)
#   0  the core: world, actors, game (the rules; nothing but the C++ library)
#
# Besides: only src/platform/sfml, the tools that draw or read pictures and sounds, and
# the tests include SFML; only the web platform and the web entry points (src/app/web)
# include Emscripten; the core includes no header but its own and the C++ library's.
set(QUILL_LAYERS
  "0:src/world|src/actors|src/game"
  "1:src/toolkit|src/cli|src/links|src/json"
  "2:src/sim"
  "3:src/record"
  "4:src/runner"
  "5:src/platform/sfml|src/platform/web|src/platform/scripted"
  "6:src/levels|src/server"
  "7:src/app"
  "8:tools"
  "9:tests|bench|fuzz")

# The layer of a folder (relative to the source tree): its longest listed prefix's.
function(quill_layer_of folder out)
  set(best -1)
  set(best_length 0)
  foreach(entry IN LISTS QUILL_LAYERS)
    string(REGEX REPLACE ":.*$" "" layer "${entry}")
    string(REGEX REPLACE "^[0-9]+:" "" folders "${entry}")
    string(REPLACE "|" ";" folders "${folders}")
    foreach(f IN LISTS folders)
      string(LENGTH "${f}" length)
      if((folder STREQUAL f OR folder MATCHES "^${f}/") AND length GREATER best_length)
        set(best ${layer})
        set(best_length ${length})
      endif()
    endforeach()
  endforeach()
  set(${out} ${best} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE QUILL_LAYERED_FILES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cpp
  ${PROJECT_SOURCE_DIR}/tools/*.h ${PROJECT_SOURCE_DIR}/tools/*.cpp
  ${PROJECT_SOURCE_DIR}/tests/*.h ${PROJECT_SOURCE_DIR}/tests/*.cpp
  ${PROJECT_SOURCE_DIR}/bench/*.h ${PROJECT_SOURCE_DIR}/bench/*.cpp
  ${PROJECT_SOURCE_DIR}/fuzz/*.h ${PROJECT_SOURCE_DIR}/fuzz/*.cpp)
list(FILTER QUILL_LAYERED_FILES EXCLUDE REGEX "/node_modules/")
foreach(file IN LISTS QUILL_LAYERED_FILES)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${file})
  get_filename_component(folder ${rel} DIRECTORY)
  quill_layer_of(${folder} layer)
  if(layer EQUAL -1)
    message(FATAL_ERROR "${rel}: its folder belongs to no layer (cmake/Layers.cmake)")
  endif()
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" included "${line}")
    if(line MATCHES "include[ \t]*<")
      if(layer EQUAL 0 AND NOT included MATCHES "^[a-z_]+$")
        message(FATAL_ERROR "${rel} includes <${included}>: the core includes only itself and the C++ library")
      endif()
      if(included MATCHES "^SFML/" AND NOT folder MATCHES "^(src/platform/sfml|tools/(assets|check)|tests/.*|bench)$")
        message(FATAL_ERROR "${rel} includes SFML; only src/platform/sfml (the asset and checker tools, the tests) may")
      endif()
      if(included MATCHES "^emscripten" AND NOT folder MATCHES "^(src/platform/web|src/app/web/.*)$")
        message(FATAL_ERROR "${rel} includes Emscripten; only the web platform and the web entry points may")
      endif()
      continue()
    endif()
    get_filename_component(included_folder ${included} DIRECTORY)
    if(included_folder STREQUAL "")
      continue()  # a file of its own folder
    endif()
    if(EXISTS ${PROJECT_SOURCE_DIR}/src/${included})
      set(target_folder src/${included_folder})
    elseif(EXISTS ${PROJECT_SOURCE_DIR}/tools/${included})
      set(target_folder tools/${included_folder})
    else()
      continue()  # not ours (a test's, or a generated file)
    endif()
    quill_layer_of(${target_folder} target_layer)
    if(target_layer GREATER layer)
      message(FATAL_ERROR "${rel} (layer ${layer}) includes ${included} (layer ${target_layer}): "
                          "includes point down only (cmake/Layers.cmake)")
    endif()
  endforeach()
endforeach()
