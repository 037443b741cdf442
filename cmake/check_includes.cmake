# Fails when a source of FOLDER includes a header of a project folder it may
# not reach. Run by the build before a library compiles (game/CMakeLists.txt,
# engine/CMakeLists.txt):
#
#   cmake -DFOLDER=game/level -DALLOWED="game/level;game/slingshot;..."
#         -DGUARDED="game;app;tools" -DFILES="a.cpp;a.h" -P check_includes.cmake
#
# GUARDED names the top folders whose headers are checked at all (the
# engine's and the libraries' headers are not this check's business); a
# quoted include under one of them must lie in one of the ALLOWED folders.
cmake_minimum_required(VERSION 3.25)
set(_faults)
foreach(_file IN LISTS FILES)
  file(STRINGS "${_file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(_line IN LISTS _lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" _inc "${_line}")
    string(REGEX MATCH "^[^/]+" _top "${_inc}")
    if(NOT _top IN_LIST GUARDED)
      continue()
    endif()
    set(_ok FALSE)
    foreach(_allowed IN LISTS ALLOWED)
      string(FIND "${_inc}" "${_allowed}/" _at)
      if(_at EQUAL 0)
        set(_ok TRUE)
      endif()
    endforeach()
    if(NOT _ok)
      list(APPEND _faults "${_file}: includes \"${_inc}\"")
    endif()
  endforeach()
endforeach()
if(_faults)
  list(JOIN ALLOWED ", " _allowed_text)
  list(JOIN _faults "\n  " _faults_text)
  message(FATAL_ERROR "${FOLDER} may include only ${_allowed_text} (folders depend one way):\n"
                      "  ${_faults_text}")
endif()
