# The library's interface, read once from functions.def and written out in the forms that the
# platforms and the library's users need: the plain C header on every platform, the export list
# of libEscrivania.so here, Escrivania.def on Windows (Windows.cmake).

set(ESC_FUNCTIONS_DEF ${PROJECT_SOURCE_DIR}/library/functions.def)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ESC_FUNCTIONS_DEF}
                                                                     ${PROJECT_SOURCE_DIR}/library/public/escrivania.h.in)
file(STRINGS ${ESC_FUNCTIONS_DEF} esc_lines REGEX "^ESC_(RECORD|VALIDATOR|CONTROL)\\(")

# Parallel lists: name, kind (RECORD, VALIDATOR, CONTROL) and argument count of each function.
set(ESC_FUNCTION_NAMES)
set(ESC_FUNCTION_KINDS)
set(ESC_FUNCTION_ARGCS)
foreach(line IN LISTS esc_lines)
  if(NOT line MATCHES "^ESC_([A-Z]+)\\(([A-Za-z0-9_]+), *([0-9]+)\\)")
    message(FATAL_ERROR "functions.def: unreadable line: ${line}")
  endif()
  list(APPEND ESC_FUNCTION_KINDS ${CMAKE_MATCH_1})
  list(APPEND ESC_FUNCTION_NAMES ${CMAKE_MATCH_2})
  list(APPEND ESC_FUNCTION_ARGCS ${CMAKE_MATCH_3})
endforeach()
list(LENGTH ESC_FUNCTION_NAMES esc_count)
if(NOT esc_count EQUAL 360)
  message(FATAL_ERROR "functions.def lists ${esc_count} functions, not 360")
endif()

# The C declaration of the function at index i: "int32_t ESC_CALLCONV Registro0001(EscText a1)".
function(esc_c_declaration i out)
  list(GET ESC_FUNCTION_NAMES ${i} name)
  list(GET ESC_FUNCTION_KINDS ${i} kind)
  list(GET ESC_FUNCTION_ARGCS ${i} argc)
  set(type int32_t)
  if(kind STREQUAL "VALIDATOR")
    set(type uint8_t)
  endif()
  set(params void)
  if(argc GREATER 0)
    set(params "EscText a1")
    set(a 2)
    while(a LESS_EQUAL argc)
      string(APPEND params ", EscText a${a}")
      math(EXPR a "${a} + 1")
    endwhile()
  endif()
  set(${out} "${type} ESC_CALLCONV ${name}(${params})" PARENT_SCOPE)
endfunction()

# The plain C header that the library's users include as <escrivania/escrivania.h>.
set(ESC_C_PROTOTYPES "")
math(EXPR esc_last "${esc_count} - 1")
foreach(i RANGE ${esc_last})
  esc_c_declaration(${i} declaration)
  string(APPEND ESC_C_PROTOTYPES "ESCRIVANIA_IMPORT ${declaration};\n")
endforeach()
set(ESC_PUBLIC_INCLUDE_DIR ${CMAKE_BINARY_DIR}/include)
configure_file(${PROJECT_SOURCE_DIR}/library/public/escrivania.h.in ${ESC_PUBLIC_INCLUDE_DIR}/escrivania/escrivania.h @ONLY)

# The export list of libEscrivania.so: the 360 functions and nothing else.
if(NOT WIN32)
  set(esc_map "{\n  global:\n")
  foreach(name IN LISTS ESC_FUNCTION_NAMES)
    string(APPEND esc_map "    ${name};\n")
  endforeach()
  string(APPEND esc_map "  local:\n    *;\n};\n")
  set(ESC_VERSION_SCRIPT ${CMAKE_BINARY_DIR}/library/Escrivania.map)
  file(CONFIGURE OUTPUT ${ESC_VERSION_SCRIPT} CONTENT "${esc_map}" @ONLY)
endif()

# A shared library that exports exactly the 360 functions: on Linux through the version script,
# on Windows through Escrivania.def.
function(esc_export_functions target)
  if(WIN32)
    target_sources(${target} PRIVATE ${ESC_EXPORTS_DEF})
    target_link_options(${target} PRIVATE -Wl,--kill-at)
  else()
    target_link_options(${target} PRIVATE -Wl,--version-script=${ESC_VERSION_SCRIPT})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ESC_VERSION_SCRIPT})
  endif()
endfunction()
