# project_requires(TARGET...): the targets of other folders that this folder builds on. One that no
# folder added before this one defines stops configure with its name, so a folder out of order in
# the top CMakeLists.txt says what it misses instead of leaving its targets out.
function(project_requires)
  set(missing "")
  foreach(target IN LISTS ARGN)
    if(NOT TARGET ${target})
      list(APPEND missing ${target})
    endif()
  endforeach()
  if(missing)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    list(JOIN missing ", " names)
    message(FATAL_ERROR "${folder}/ needs the target(s) ${names}, which no folder added before it "
      "defines: add the folder that defines them earlier in the top CMakeLists.txt")
  endif()
endfunction()
