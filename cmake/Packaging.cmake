# What ships on Windows: the folder to copy beside the real library (the console, escrivania-run,
# our Escrivania.dll and borlndmm.dll, the reference files), and its ZIP made by CPack. On Linux:
# the usual install tree (programs, library with its header, pkg-config file and CMake package,
# reference files, desktop entry and icon), packaged as a .deb and a .tar.gz.
if(WIN32)
  install(TARGETS escrivania-console escrivania-run Escrivania borlndmm RUNTIME DESTINATION . LIBRARY DESTINATION .
          ARCHIVE EXCLUDE_FROM_ALL)
  foreach(file IN LISTS ESC_REFERENCE_FILES)
    install(FILES ${ESC_OUTPUT_DIR}/${file} DESTINATION .)
  endforeach()

  # Packaging builds what it installs, not the tests.
  set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME Escrivania)
  set(CPACK_PACKAGE_FILE_NAME Escrivania-${PROJECT_VERSION}-win32)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
  include(CPack)
  return()
endif()

include(CMakePackageConfigHelpers)
set(ESC_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Escrivania)

set(esc_programs escrivania-run)
if(ESC_BUILD_QT)
  list(APPEND esc_programs escrivania-console)
endif()
install(TARGETS ${esc_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS Escrivania EXPORT EscrivaniaTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${ESC_PUBLIC_INCLUDE_DIR}/escrivania/escrivania.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/escrivania)
foreach(file IN LISTS ESC_REFERENCE_FILES)
  install(FILES ${ESC_OUTPUT_DIR}/${file} DESTINATION ${ESC_DATA_INSTALL_DIR})
endforeach()

# pkg-config, relocatable: every folder is found from the .pc file's own.
file(RELATIVE_PATH ESC_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" ESC_PC_TO_PREFIX "${ESC_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/escrivania.pc.in ${CMAKE_BINARY_DIR}/escrivania.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/escrivania.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# find_package(Escrivania): the imported target Escrivania::Escrivania.
install(EXPORT EscrivaniaTargets NAMESPACE Escrivania:: DESTINATION ${ESC_CMAKE_INSTALL_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/EscrivaniaConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/EscrivaniaConfig.cmake INSTALL_DESTINATION ${ESC_CMAKE_INSTALL_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/EscrivaniaConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/EscrivaniaConfig.cmake ${CMAKE_BINARY_DIR}/EscrivaniaConfigVersion.cmake
        DESTINATION ${ESC_CMAKE_INSTALL_DIR})

if(ESC_BUILD_QT)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/escrivania-console.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/escrivania.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
endif()

# Packaging builds what it installs, not the tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_NAME escrivania)
set(CPACK_PACKAGE_VENDOR "Escrivania")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_FILE_NAME escrivania-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Escrivania developers")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The Qt 6, C and C++ runtime packages, found by dpkg-shlibdeps from what the programs import.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${ESC_OUTPUT_DIR})
include(CPack)
