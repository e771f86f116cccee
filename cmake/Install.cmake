# What `make install` and the Debian package hold: the two programs, the desktop entry, the AppStream
# metadata, the icons, the man page, the licence report and the copyright file.
include(GNUInstallDirs)

set(PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
string(TIMESTAMP RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(${PACKAGING_DIR}/de.arvelo.Arvelo.metainfo.xml.in ${PACKAGING_OUT}/de.arvelo.Arvelo.metainfo.xml @ONLY)
configure_file(${PACKAGING_DIR}/copyright.in ${PACKAGING_OUT}/copyright COPYONLY)

# The PNG sizes of the icon theme, from the program icon's largest image.
find_program(MAGICK_CONVERT convert REQUIRED)
set(ICON_PNGS)
foreach(size 48 128 256)
  set(png ${PACKAGING_OUT}/icons/${size}/de.arvelo.Arvelo.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PACKAGING_OUT}/icons/${size}
    COMMAND ${MAGICK_CONVERT} "${CMAKE_SOURCE_DIR}/icons/icon.ico[0]" -resize ${size}x${size} -depth 8 -strip ${png}
    DEPENDS ${CMAKE_SOURCE_DIR}/icons/icon.ico
    VERBATIM)
  list(APPEND ICON_PNGS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

add_custom_command(OUTPUT ${PACKAGING_OUT}/arvelo.1.gz
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:arvelo> -DOUTPUT=${PACKAGING_OUT}/arvelo.1
          -DVERSION=${PROJECT_VERSION} -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  COMMAND gzip -n -9 -f ${PACKAGING_OUT}/arvelo.1
  DEPENDS arvelo ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  VERBATIM)

# Debian asks every package for a changelog; this one names the version being built.
# Written only when it changes, so that configuring again rebuilds nothing.
file(CONFIGURE OUTPUT ${PACKAGING_OUT}/changelog.in CONTENT "arvelo (${PROJECT_VERSION}) unstable; urgency=medium

  * Arvelo ${PROJECT_VERSION}.

 -- Arvelo (privates Projekt) <kontakt@arvelo.example>  %RELEASE_DAY%
" ESCAPE_QUOTES)
add_custom_command(OUTPUT ${PACKAGING_OUT}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -DINPUT=${PACKAGING_OUT}/changelog.in -DOUTPUT=${PACKAGING_OUT}/changelog
          -P ${CMAKE_SOURCE_DIR}/cmake/DebianChangelog.cmake
  COMMAND gzip -n -9 -f ${PACKAGING_OUT}/changelog
  DEPENDS ${PACKAGING_OUT}/changelog.in ${CMAKE_SOURCE_DIR}/cmake/DebianChangelog.cmake
  VERBATIM)

add_custom_target(packaging_files ALL DEPENDS ${ICON_PNGS} ${PACKAGING_OUT}/arvelo.1.gz ${PACKAGING_OUT}/changelog.gz)

install(TARGETS arvelo arvelo-engine RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PACKAGING_DIR}/de.arvelo.Arvelo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PACKAGING_OUT}/de.arvelo.Arvelo.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PACKAGING_DIR}/de.arvelo.Arvelo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PACKAGING_OUT}/arvelo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PACKAGING_OUT}/copyright ${PACKAGING_OUT}/changelog.gz ${CMAKE_BINARY_DIR}/web/THIRD_PARTY_LICENSES.txt
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# `make package`: a .deb whose dependencies dpkg-shlibdeps reads off the linked libraries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME arvelo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Arvelo (privates Projekt)")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Arbeitszeit und Notizen für die Schulassistenz")
set(CPACK_PACKAGE_DESCRIPTION "Arvelo rechnet für Schulassistenzen auf die Minute nach, ob die Arbeitszeit
nach der Betriebsvereinbarung aufgeht, und führt pädagogische Erhebungen und
Selbstreflexion. Alle Daten bleiben auf diesem Gerät, verschlüsselt mit dem
eigenen Passwort.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Placeholders from a reserved example domain until the release names the provider, as the help's provider lines.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Arvelo (privates Projekt) <kontakt@arvelo.example>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://arvelo.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
