include_guard(GLOBAL)
# vm_runtime_files(TARGET folder file...): a target, part of ALL, that copies the files into
# the folder of that name beside the executables, where the program looks for them.
function(vm_runtime_files target folder)
  set(outputs)
  foreach(source ${ARGN})
    get_filename_component(name ${source} NAME)
    set(target_file ${VM_RUNTIME_DIR}/${folder}/${name})
    add_custom_command(
      OUTPUT ${target_file}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${VM_RUNTIME_DIR}/${folder}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${target_file}
      DEPENDS ${source}
      VERBATIM)
    list(APPEND outputs ${target_file})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
  # The install puts the same folders beside the installed program (packaging/).
  set_property(GLOBAL APPEND PROPERTY VM_RUNTIME_FOLDERS ${folder})
  set_property(GLOBAL APPEND PROPERTY VM_RUNTIME_FILES_${folder} ${ARGN})
endfunction()
