# package: the Debian package of fir, built by CPack (`make package`, or `cmake --build
# --preset package --target package`): fir_<version>_<arch>.deb with the program, its manual
# page and the copyright file.  Its Depends are computed by dpkg-shlibdeps from the libraries
# the program is linked with, so they always match the build, and name the libraries it loads
# when it needs them (libpng, and the displays').
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fir)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "fir designs finite impulse response filters and shows what they do. Its\n"
  "classic face is a menu-driven dialogue on the terminal that designs low-pass,\n"
  "high-pass, band-pass and band-reject filters by the window method with a\n"
  "rectangular window and plots their amplitude response on a 640 x 480,\n"
  "16-colour screen: in a window, inside the terminal (kitty, sixel, iTerm2 or\n"
  "Unicode symbols), or as PNG files. Its designer's commands, fir design and\n"
  "fir analyse, design a filter by the window method with a choice of windows\n"
  "in double precision (as scipy.signal.firwin), or read the taps of a file, and\n"
  "report its figures, true response and plot. Both write the coefficients in\n"
  "the formats tool chains load (text, CSV, C, COE, CMSIS-DSP, Intel FIR II,\n"
  "$readmemh, JSON), as floats or fixed-point integers.")
set(FIR_PACKAGE_MAINTAINER "fir developers <fir@localhost>" CACHE STRING
  "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${FIR_PACKAGE_MAINTAINER}")

# Debian wants a changelog beside the copyright file, compressed like the manual page.
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${CMAKE_BINARY_DIR}/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/changelog
  COMMENT "Compressing the changelog")
add_custom_target(fir_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # fir_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libpng and the displays' libraries are loaded when first needed, not linked, so
# dpkg-shlibdeps cannot see them: the package names them itself, at the versions built against.
set(FIR_LOADED_DEPENDS "libpng16-16 (>= ${PNG_VERSION})" "libfftw3-double3 (>= ${FFTW3_VERSION})"
  "libcairo2 (>= ${CAIRO_VERSION})")
if(FIR_WINDOW_DISPLAY)
  list(APPEND FIR_LOADED_DEPENDS "libsdl2-2.0-0 (>= ${SDL2_VERSION})" "libx11-6" "libxau6")
endif()
if(FIR_TERMINAL_DISPLAY)
  list(APPEND FIR_LOADED_DEPENDS "libchafa0 (>= ${CHAFA_VERSION})")
endif()
list(JOIN FIR_LOADED_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
