# Checks that the program's includes run downward: no file includes a header of a layer above
# its own or of a layer beside it, and no two units (a .h and its .cpp) include each other's
# header. The build refuses most upward includes already, since a library sees only the headers
# of those it links; this also catches the two-way pairs inside one layer, which the build
# cannot see.
#   cmake -P scripts/check-layers.cmake        (CTest runs it as layers.IncludesRunDownward)

if(NOT DEFINED ROOT)
  get_filename_component(ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

# Bottom to top; folders on one rank (a|b) stand beside each other and include neither's headers.
# A file's layer is the longest of these folders that holds it.
set(layers
  "core/listing"
  "core/machines|core/trace"
  "core/source"
  "files|app/font"
  "cli|app"
  "app/qt|app/win32"
)

# Pairs of units known to need each other, each "a b" with a before b; the check fails when one
# of them no longer does, so that the list only shrinks.
set(known_pairs)

set(rank 0)
set(folders)
foreach(entry IN LISTS layers)
  string(REPLACE "|" ";" beside "${entry}")
  foreach(folder IN LISTS beside)
    set(rank_of_${folder} ${rank})
    list(APPEND folders ${folder})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

function(layer_of path result)
  set(best "")
  foreach(folder IN LISTS folders)
    string(LENGTH "${folder}" length)
    string(LENGTH "${best}" bestLength)
    string(FIND "${path}" "${folder}/" at)
    if(at EQUAL 0 AND length GREATER bestLength)
      set(best ${folder})
    endif()
  endforeach()
  set(${result} "${best}" PARENT_SCOPE)
endfunction()

set(files)
foreach(folder IN LISTS folders)
  file(GLOB found RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  list(APPEND files ${found})
endforeach()
list(REMOVE_DUPLICATES files)
list(SORT files)
# The engine's every file lies in one of its layers.
file(GLOB outside RELATIVE "${ROOT}" "${ROOT}/core/*.h" "${ROOT}/core/*.cpp")
set(problems 0)
foreach(path IN LISTS outside)
  message(STATUS "${path} lies in no layer of core/")
  math(EXPR problems "${problems} + 1")
endforeach()
if(NOT files)
  message(FATAL_ERROR "no sources under ${ROOT}")
endif()

# Headers by their file name, as the includes spell them.
foreach(path IN LISTS files)
  get_filename_component(name "${path}" NAME)
  list(APPEND header_${name} "${path}")
endforeach()

set(units)
foreach(path IN LISTS files)
  string(REGEX REPLACE "\\.(h|cpp)$" "" unit "${path}")
  list(APPEND units ${unit})
  layer_of("${path}" layer)
  file(STRINGS "${ROOT}/${path}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
    get_filename_component(name "${included}" NAME)
    if(NOT DEFINED header_${name})
      continue() # a header of the system, a toolkit or the tests' own
    endif()
    set(target "${header_${name}}")
    list(LENGTH target count)
    if(count GREATER 1)
      # The one beside the includer, as the compiler finds it first.
      get_filename_component(here "${path}" DIRECTORY)
      set(target "${here}/${name}")
    endif()
    string(REGEX REPLACE "\\.(h|cpp)$" "" other "${target}")
    if(other STREQUAL unit)
      continue()
    endif()
    layer_of("${target}" otherLayer)
    if(NOT otherLayer STREQUAL layer)
      if(NOT rank_of_${otherLayer} LESS rank_of_${layer})
        message(STATUS "${path} includes ${included} of ${otherLayer}, which is not below ${layer}")
        math(EXPR problems "${problems} + 1")
      endif()
    endif()
    list(APPEND needs_${unit} ${other})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES units)

foreach(unit IN LISTS units)
  if(NOT DEFINED needs_${unit})
    continue()
  endif()
  list(REMOVE_DUPLICATES needs_${unit})
  foreach(other IN LISTS needs_${unit})
    if(unit STRLESS other AND DEFINED needs_${other})
      list(FIND needs_${other} ${unit} back)
      if(NOT back EQUAL -1)
        list(FIND known_pairs "${unit} ${other}" known)
        if(known EQUAL -1)
          message(STATUS "${unit} and ${other} include each other's header")
          math(EXPR problems "${problems} + 1")
        else()
          list(APPEND pairs_found "${unit} ${other}")
        endif()
      endif()
    endif()
  endforeach()
endforeach()

foreach(pair IN LISTS known_pairs)
  list(FIND pairs_found "${pair}" found)
  if(found EQUAL -1)
    message(STATUS "${pair} no longer include each other: take them out of known_pairs")
    math(EXPR problems "${problems} + 1")
  endif()
endforeach()

list(LENGTH files count)
if(problems GREATER 0)
  message(FATAL_ERROR "${problems} faults in the layers (${count} files read)")
endif()
message(STATUS "includes run downward and no two units need each other but the known pairs (${count} files read)")
