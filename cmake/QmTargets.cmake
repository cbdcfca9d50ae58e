# Each source folder is one OBJECT library, so that the program, the plug-in
# and the tests each link their own copy of the code they need.
#
# qm_object_library(<name> DIR <folder> [EXCLUDE <regex>] [LINK <targets...>])
# collects <folder>/**/*.cpp and *.h. A folder without sources yet gives an
# INTERFACE library, so dependants link it all the same.
function(qm_object_library name)
  cmake_parse_arguments(ARG "" "DIR;EXCLUDE" "LINK" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
  if(ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(cpps)
    add_library(${name} OBJECT ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
  endif()
endfunction()
