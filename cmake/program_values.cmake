# The program's own values, read from the source that the program is built from, so that a
# package or setup names the same version and maker as the program it carries:
#   VM_VERSION_TEXT   ProgramVersion (app/settings.h) as the program shows it: 10200 is 1.02.00
#   VM_MAKER_HOST     the maker's web server (internet/internet.h)
#   VM_MAKER_CONTACT  the maker's contact address (internet/internet.h)
#   VM_PUBLISHER      the name the program is published under
function(vm_read_constant file name out)
  file(STRINGS ${CMAKE_SOURCE_DIR}/${file} lines REGEX "constexpr .* ${name}[^=]*=")
  if(NOT lines MATCHES "${name}[^=]*= *\"?([A-Za-z0-9.@_-]+)")
    message(FATAL_ERROR "${name} not found in ${file}")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

vm_read_constant(app/settings.h ProgramVersion vm_version)
# The same cut as FormatVersion: the first digit, the next two, the last two.
if(NOT vm_version MATCHES "^([0-9])([0-9][0-9])([0-9][0-9])$")
  message(FATAL_ERROR "ProgramVersion ${vm_version} is not five digits")
endif()
set(VM_VERSION_TEXT ${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3})
vm_read_constant(internet/internet.h MakerHost VM_MAKER_HOST)
vm_read_constant(internet/internet.h MakerContact VM_MAKER_CONTACT)
set(VM_PUBLISHER VelorinMenu)
