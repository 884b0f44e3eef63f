include_guard(GLOBAL)
# vm_add_subfolders(): adds every folder below the current one that has a CMakeLists.txt,
# so a new tool, test, benchmark or fuzz folder needs no edit of its parent.
function(vm_add_subfolders)
  file(GLOB entries LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir ${entries})
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
