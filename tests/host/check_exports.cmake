# Checks the dynamic symbol table of a JNI library: every defined symbol is a
# JNI entry point of the host classes (Nudra, PerformanceManager) or the load
# hooks, and the entry points the host calls first are there.
#   cmake -DNM=<nm> -DLIBRARY=<libvelacore.so> -P check_exports.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT NM OR NOT LIBRARY)
  message(FATAL_ERROR "usage: cmake -DNM=<nm> -DLIBRARY=<library> -P check_exports.cmake")
endif()
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}: ${errors}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(strays "")
set(names "")
foreach(line IN LISTS lines)
  # "<address> <type> <name>"; the version node of a script, if any, is type A.
  if(line MATCHES "^[0-9a-fA-F]* *([A-Za-z]) (.+)$")
    set(type "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    if(type STREQUAL "A")
      continue()
    endif()
    list(APPEND names "${name}")
    if(NOT name MATCHES "^(Java_(Nudra|PerformanceManager)_[A-Za-z0-9_]+|JNI_OnLoad|JNI_OnUnload)$")
      list(APPEND strays "${type} ${name}")
    endif()
  endif()
endforeach()

if(strays)
  list(JOIN strays "\n  " shown)
  message(FATAL_ERROR "${LIBRARY} exports symbols other than its JNI entry points:\n  ${shown}")
endif()
foreach(required Java_Nudra_RegisterSelf Java_PerformanceManager_InstrumentPlaybackOver JNI_OnLoad)
  if(NOT required IN_LIST names)
    message(FATAL_ERROR "${LIBRARY} does not export ${required}")
  endif()
endforeach()
list(LENGTH names count)
message(STATUS "${LIBRARY}: ${count} JNI entry points, nothing else exported")
