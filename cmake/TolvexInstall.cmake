# Installing and packaging. The same files are installed in two layouts:
#
# - the product folder, what `cmake --install build --prefix P` lays out: P holds Tolvex,
#   the modules, Languages/ and the catcher library (libtolvexcatcher.so.1), as they lie
#   beside a product's executables; P/include, P/lib/cmake/TolvexCatcher and
#   P/lib/pkgconfig are what a product's build needs (component "product");
# - the Debian layout packed by `cpack -G DEB` (components "runtime" and "dev", never
#   installed by a plain `cmake --install`): the folder in /usr/lib/tolvex/, the catcher
#   in /usr/lib/<multiarch>/, the header in /usr/include.
include(CMakePackageConfigHelpers)

set(TOLVEX_DEB_PRODUCT_DIR lib/tolvex)
set(TOLVEX_DEB_LIB_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
set(TOLVEX_DEB_DOC_DIR share/doc)
set(TOLVEX_DEB_RUNTIME_PACKAGE tolvex)
set(TOLVEX_DEB_DEV_PACKAGE libtolvexcatcher-dev)

# Files of the product folder (below subdir, "." for the folder itself) in both layouts.
# tolvex_install_product_files(subdir file...)
function(tolvex_install_product_files subdir)
  install(FILES ${ARGN} DESTINATION ${subdir} COMPONENT product)
  install(FILES ${ARGN} DESTINATION ${TOLVEX_DEB_PRODUCT_DIR}/${subdir} COMPONENT runtime EXCLUDE_FROM_ALL)
endfunction()

# Called once every target exists: installs the shipped binaries (tolvex_to_product outside
# tests/), the catcher with its header, CMake package and pkg-config file, and sets up CPack.
function(tolvex_install)
  get_property(shipped GLOBAL PROPERTY TOLVEX_SHIPPED_TARGETS)
  list(REMOVE_ITEM shipped tolvexcatcher)
  install(TARGETS ${shipped} RUNTIME DESTINATION . COMPONENT product LIBRARY DESTINATION . COMPONENT product)
  install(TARGETS ${shipped}
    RUNTIME DESTINATION ${TOLVEX_DEB_PRODUCT_DIR} COMPONENT runtime EXCLUDE_FROM_ALL
    LIBRARY DESTINATION ${TOLVEX_DEB_PRODUCT_DIR} COMPONENT runtime EXCLUDE_FROM_ALL)

  set(header ${PROJECT_SOURCE_DIR}/catcher/tolvex_catcher.h)
  set(config_in ${PROJECT_SOURCE_DIR}/cmake/TolvexCatcherConfig.cmake.in)
  set(version_file ${CMAKE_BINARY_DIR}/TolvexCatcherConfigVersion.cmake)
  write_basic_package_version_file(${version_file} VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  configure_file(${config_in} ${CMAKE_BINARY_DIR}/TolvexCatcherConfig.cmake COPYONLY)

  # The product folder: the catcher beside Tolvex, its pkg-config file relative to itself
  # so the folder may be moved.
  install(TARGETS tolvexcatcher EXPORT TolvexCatcherProduct
    LIBRARY DESTINATION . COMPONENT product
    INCLUDES DESTINATION include)
  install(FILES ${header} DESTINATION include COMPONENT product)
  install(EXPORT TolvexCatcherProduct DESTINATION lib/cmake/TolvexCatcher NAMESPACE Tolvex::
    FILE TolvexCatcherTargets.cmake COMPONENT product)
  install(FILES ${CMAKE_BINARY_DIR}/TolvexCatcherConfig.cmake ${version_file}
    DESTINATION lib/cmake/TolvexCatcher COMPONENT product)
  set(TOLVEX_PC_PREFIX "\${pcfiledir}/../..")
  set(TOLVEX_PC_LIBDIR "\${prefix}")
  set(TOLVEX_PC_INCLUDEDIR "\${prefix}/include")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/tolvex-catcher.pc.in ${CMAKE_BINARY_DIR}/pc-product/tolvex-catcher.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/pc-product/tolvex-catcher.pc DESTINATION lib/pkgconfig COMPONENT product)

  # The Debian layout: the library in the runtime package, the link name, header, CMake
  # package and pkg-config file in the development package.
  install(TARGETS tolvexcatcher EXPORT TolvexCatcherDebian
    LIBRARY DESTINATION ${TOLVEX_DEB_LIB_DIR} COMPONENT runtime NAMELINK_COMPONENT dev EXCLUDE_FROM_ALL
    INCLUDES DESTINATION include)
  install(FILES ${header} DESTINATION include COMPONENT dev EXCLUDE_FROM_ALL)
  install(EXPORT TolvexCatcherDebian DESTINATION ${TOLVEX_DEB_LIB_DIR}/cmake/TolvexCatcher NAMESPACE Tolvex::
    FILE TolvexCatcherTargets.cmake COMPONENT dev EXCLUDE_FROM_ALL)
  install(FILES ${CMAKE_BINARY_DIR}/TolvexCatcherConfig.cmake ${version_file}
    DESTINATION ${TOLVEX_DEB_LIB_DIR}/cmake/TolvexCatcher COMPONENT dev EXCLUDE_FROM_ALL)
  set(TOLVEX_PC_PREFIX "/usr")
  set(TOLVEX_PC_LIBDIR "\${prefix}/${TOLVEX_DEB_LIB_DIR}")
  set(TOLVEX_PC_INCLUDEDIR "\${prefix}/include")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/tolvex-catcher.pc.in ${CMAKE_BINARY_DIR}/pc-debian/tolvex-catcher.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/pc-debian/tolvex-catcher.pc DESTINATION ${TOLVEX_DEB_LIB_DIR}/pkgconfig
    COMPONENT dev EXCLUDE_FROM_ALL)

  # Each package's copyright and changelog (compressed the way Debian wants: gzip -9n).
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
  execute_process(COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/debian/changelog RESULT_VARIABLE gzipped)
  if(NOT gzipped EQUAL 0)
    message(FATAL_ERROR "gzip could not compress the Debian changelog")
  endif()
  foreach(component runtime dev)
    string(TOUPPER ${component} upper)
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
      DESTINATION ${TOLVEX_DEB_DOC_DIR}/${TOLVEX_DEB_${upper}_PACKAGE} COMPONENT ${component} EXCLUDE_FROM_ALL)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/docs/product-developers.md
    DESTINATION ${TOLVEX_DEB_DOC_DIR}/${TOLVEX_DEB_DEV_PACKAGE} COMPONENT dev EXCLUDE_FROM_ALL)

  tolvex_cpack()
endfunction()

macro(tolvex_cpack)
  set(CPACK_PACKAGE_NAME tolvex)
  set(CPACK_PACKAGE_VENDOR "Norva Software GmbH")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_CONTACT "Norva Software GmbH <tolvex@norva.example>")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_COMPONENTS_ALL runtime dev)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${TOLVEX_DEB_RUNTIME_PACKAGE})
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS "fonts-wine, fonts-open-sans")
  # The loader's cache is refreshed by dpkg's ldconfig trigger, not by maintainer scripts
  # (which would also fail in a root without a shell). Naming a postinst and postrm that
  # do not exist keeps CPack from writing its own ones that call ldconfig; CPack only
  # packs control files that exist.
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/cmake/debian/triggers
    ${PROJECT_SOURCE_DIR}/cmake/debian/no-maintainer-scripts/postinst
    ${PROJECT_SOURCE_DIR}/cmake/debian/no-maintainer-scripts/postrm)
  set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "crash-report sender of the Norvalis products
Tolvex reports a product's crashes: the catcher library linked into the
product starts Tolvex, which writes a minidump of the crashed process, packs
it into a password-protected archive and uploads it over HTTPS, silently or
through a report dialog. The product folder is /usr/lib/tolvex.")
  set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${TOLVEX_DEB_DEV_PACKAGE})
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${TOLVEX_DEB_RUNTIME_PACKAGE} (= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_DEV_DESCRIPTION "development files of the Tolvex exception catcher
The header tolvex_catcher.h, the link name of libtolvexcatcher, the CMake
package TolvexCatcher (target Tolvex::catcher) and the pkg-config file
tolvex-catcher, for products that report their crashes through Tolvex.")
  include(CPack)
endmacro()
