# make package: a Debian package of what make install puts, under /usr, its binaries
# stripped and its run-time dependencies worked out from them by dpkg-shlibdeps.

# Debian wants the changelog and manual pages compressed, without a time stamp in them.
find_program(KVMR_GZIP gzip REQUIRED)
set(KVMR_PACKAGING "${CMAKE_CURRENT_BINARY_DIR}/packaging")
file(MAKE_DIRECTORY "${KVMR_PACKAGING}")
foreach(page changelog man/kvmr.1 man/kvmr-edition.1)
  get_filename_component(name "${page}" NAME)
  set(from "${CMAKE_CURRENT_SOURCE_DIR}/${page}")
  if(page STREQUAL "changelog")
    set(from "${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog")
  endif()
  add_custom_command(OUTPUT "${KVMR_PACKAGING}/${name}.gz"
                     COMMAND "${KVMR_GZIP}" -9nc "${from}" > "${KVMR_PACKAGING}/${name}.gz"
                     DEPENDS "${from}" VERBATIM)
  list(APPEND KVMR_PACKAGED "${KVMR_PACKAGING}/${name}.gz")
endforeach()
add_custom_target(kvmr_packaging ALL DEPENDS ${KVMR_PACKAGED})
install(FILES "${KVMR_PACKAGING}/kvmr.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT deb EXCLUDE_FROM_ALL)
if(TARGET kvmr-edition)
  install(FILES "${KVMR_PACKAGING}/kvmr-edition.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT deb EXCLUDE_FROM_ALL)
endif()
install(FILES "${KVMR_PACKAGING}/changelog.gz" packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT deb EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kvmr)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "kvmr team <kvmr@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode browser for a packaged directory database")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "kvmr browses the KVMR directory database (names, addresses, telephone\n"
       "numbers and subject keywords) on an 80x25 text screen with the function\n"
       "keys. kvmr-edition builds, checks and exports its editions, imports vCard,\n"
       "CSV, abook and mutt address books, prints labels and directories, and\n"
       "answers the address queries of mail readers.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The package holds the compressed pages instead of the plain ones make install puts (the
# component "man"), and the changelog and copyright Debian asks for.
set(CPACK_COMPONENTS_ALL Unspecified deb)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
include(CPack)
