# What `cmake --install` puts beside the programs (which korv_program installs) and the Debian
# package that `cpack -G DEB` makes of it. Included last by the top-level CMakeLists.txt, so every
# target exists.
include(GNUInstallDirs)

# The demo board, as an example: its program where a package keeps private programs, and a machine
# configuration with a phone book that dials it.
if(TARGET demoboard)
  install(TARGETS demoboard RUNTIME DESTINATION lib/korvalin)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/examples/README.demoboard
              ${CMAKE_SOURCE_DIR}/packaging/examples/korvmach.cfg
              ${CMAKE_SOURCE_DIR}/packaging/examples/phonebook.txt
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/korvalin/examples)

set(CPACK_PACKAGE_NAME korvalin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Korvalin Plus")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "terminal suite for calling bulletin-board systems")
set(CPACK_PACKAGE_DESCRIPTION
    "Korvalin Plus is a suite of six programs with which you call bulletin-board systems and handle
what the calls leave behind: the terminal korvalin (ANSI, Avatar and colour-code screen, dialing
directory, scripts, file transfers, scrollback, capture, session log), the QWK mail reader korvqwk,
the dialing-directory editor ringbook, the first-configuration program korvcfg, the FastScreen
packer korvfast and the connect-time counter korvstat. A built-in Hayes modem dials telnet boards;
real serial devices and raw TCP work too.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Korvalin Plus maintainers <maintainers@korvalin.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link (checked by the package test against what they really need) and
# the outside programs they start: lrzsz for transfers, unzip and zip for mail packets. The window
# draws with the distribution's console fonts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libgcc-s1, libstdc++6, libtelnet2, libssh-4, libsdl2-2.0-0, zlib1g, lrzsz, unzip, zip")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "console-setup-linux")
include(CPack)
