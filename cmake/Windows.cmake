# The 32-bit Windows build: static C/C++ runtime for what we ship, the library's export list and
# import library generated from functions.def.

# What ships runs on a bare Windows: the C++ runtime, libgcc and winpthread are linked in.
function(esc_static_runtime target)
  target_link_options(${target} PRIVATE -static $<$<CONFIG:Release>:-s>)
endfunction()

# Escrivania.def: every function of functions.def with its __stdcall decoration (4 bytes per text
# argument). Linked with --kill-at, a DLL exports the plain names; dlltool -k makes an import
# library that binds the decorated symbols the compiler emits to those plain names.
set(esc_exports "LIBRARY Escrivania.dll\nEXPORTS\n")
foreach(name argc IN ZIP_LISTS ESC_FUNCTION_NAMES ESC_FUNCTION_ARGCS)
  math(EXPR esc_bytes "${argc} * 4")
  string(APPEND esc_exports "  ${name}@${esc_bytes}\n")
endforeach()
set(ESC_EXPORTS_DEF ${CMAKE_BINARY_DIR}/library/Escrivania.def)
file(CONFIGURE OUTPUT ${ESC_EXPORTS_DEF} CONTENT "${esc_exports}" @ONLY)

set(ESC_IMPORT_LIBRARY ${CMAKE_BINARY_DIR}/library/libEscrivania.dll.a)
add_custom_command(OUTPUT ${ESC_IMPORT_LIBRARY}
                   COMMAND ${CMAKE_DLLTOOL} -k -d ${ESC_EXPORTS_DEF} -D Escrivania.dll -l ${ESC_IMPORT_LIBRARY}
                   DEPENDS ${ESC_EXPORTS_DEF}
                   COMMENT "Import library of Escrivania.dll from functions.def")
add_custom_target(escrivania_import_library DEPENDS ${ESC_IMPORT_LIBRARY})
