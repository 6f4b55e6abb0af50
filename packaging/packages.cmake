# What `cmake --install` puts where, and the packages CPack makes of it:
#   Linux:   station_means-<version>-Linux-<processor>.tar.gz and, with
#            dpkg on the machine, station-means_<version>_<arch>.deb
#   Windows: station_means-<version>-win64.zip
# Install components: "tool" (executable, man page, README) goes everywhere;
# "archive" (LICENSE, CHANGELOG.md) into the archives and a plain
# `cmake --install`; "debian" (the Debian forms of those) only into the .deb.

set(station_means_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/station-means)
set(station_means_install_texts "${CMAKE_CURRENT_LIST_DIR}/install_texts.cmake")

# FORM SOURCE DESTINATION triples for install_texts.cmake.
function(station_means_install_texts component)
  set(exclude)
  if(component STREQUAL "debian")
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  install(CODE "set(station_means_texts \"${ARGN}\")\ninclude(\"${station_means_install_texts}\")"
    COMPONENT ${component} ${exclude})
endfunction()

if(WIN32)
  # One folder, as a Windows user unpacks it: the executable beside texts
  # that Notepad opens.
  install(TARGETS station_means RUNTIME DESTINATION . COMPONENT tool)
  station_means_install_texts(tool
    crlf ${PROJECT_SOURCE_DIR}/README.md README.txt
    crlf ${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt
    crlf ${PROJECT_SOURCE_DIR}/CHANGELOG.md CHANGELOG.txt
    mantext ${PROJECT_SOURCE_DIR}/doc/station_means.1 station_means.txt)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  install(TARGETS station_means RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
  install(FILES README.md DESTINATION ${station_means_doc_dir} COMPONENT tool)
  install(FILES LICENSE CHANGELOG.md DESTINATION ${station_means_doc_dir} COMPONENT archive)
  station_means_install_texts(tool
    gzip ${PROJECT_SOURCE_DIR}/doc/station_means.1 ${CMAKE_INSTALL_MANDIR}/man1/station_means.1.gz)

  # Debian's names: the licence as copyright, the upstream history as
  # changelog.gz (the version has no Debian revision, so the package counts
  # as native), and a Debian changelog of the release.
  install(FILES LICENSE DESTINATION ${station_means_doc_dir} RENAME copyright
    COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES packaging/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
    RENAME station-means COMPONENT debian EXCLUDE_FROM_ALL)
  station_means_install_texts(debian
    gzip ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${station_means_doc_dir}/changelog.gz
    gzip ${PROJECT_BINARY_DIR}/debian/changelog.Debian ${station_means_doc_dir}/changelog.Debian.gz)

  set(CPACK_GENERATOR TGZ)
  find_program(STATION_MEANS_DPKG dpkg)
  if(STATION_MEANS_DPKG)
    list(APPEND CPACK_GENERATOR DEB)
  endif()
  set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
endif()

# The date of the release, as the entry in CHANGELOG.md gives it.
set(STATION_MEANS_RELEASE_DATE "Thu, 31 Dec 2026 12:00:00 +0000")

set(CPACK_PACKAGE_NAME station_means)
set(CPACK_PACKAGE_VENDOR "The station_means developers")
set(CPACK_PACKAGE_CONTACT "The station_means developers <maintainers@users.noreply.c-seed-8ca07e20.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "select climate stations that cover a period, write annual means")
set(CPACK_PACKAGE_DESCRIPTION "station_means is a batch tool for monthly climate station series.
In the current folder it reads a period (first and last year) from info.dat
and a station list from tabl.dat, selects the stations whose data files
(one record per year: the year and twelve monthly values) cover the whole
period, and writes the annual mean of each of their years in the period to
m_out.dat and a flag per station to info_out.dat. A monthly value of
magnitude 100 or more (or of a threshold given with --missing-from) counts
as missing, and the sum of the others is always divided by 12. The result files are the same bytes on Linux and Windows.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The components each package holds (chosen per generator in this file).
set(CPACK_STATION_MEANS_BUILD_DIR ${PROJECT_BINARY_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package_components.cmake)

set(CPACK_DEBIAN_PACKAGE_NAME station-means)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# A cross build's .deb is for its target, not for the machine that builds it.
if(STATION_MEANS_DEBIAN_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${STATION_MEANS_DEBIAN_ARCH})
endif()

if(NOT WIN32)
  configure_file(packaging/debian/changelog.in debian/changelog.Debian @ONLY)
endif()
include(CPack)
