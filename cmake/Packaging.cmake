# Debian packages of the install components (scripts/package.sh builds them):
#   libvesk0     runtime: the shared libraries and the hash plug-in
#   libvesk-dev  dev: headers, .so links, the CMake package, pkg-config files
#   vesk         tool: the vesk command and the host schema
# Dependencies on Debian's libraries come from dpkg-shlibdeps; the dev package
# names the -dev packages that the CMake package finds.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vesk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "vesk_api developers")
set(CPACK_PACKAGE_CONTACT "vesk_api developers <vesk-dev@example.org>")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev tool)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)  # only the runtime package holds shared objects
# The tool's libraries are ours and not installed yet: dpkg-shlibdeps finds
# them in the build tree and leaves their package to the component depends.
get_property(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS GLOBAL PROPERTY VESK_LIBRARY_DIRS)
set(CPACK_STRIP_FILES ON)

set(CPACK_COMPONENT_RUNTIME_DISPLAY_NAME "vesk libraries")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libvesk${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# Excel forms from .xls templates and their prints go through LibreOffice Calc,
# driven through UNO by /usr/bin/python3; the rest of the library works
# without them, so they are recommended rather than required.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS "libreoffice-calc-nogui | libreoffice-calc, python3-uno")
# The linker cache is refreshed through dpkg's ldconfig trigger.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "service library for insurance-calculation modules
vesk_core gives calculation modules database access over eight database
kinds, identifier generators, a file store, memos and variables, amounts in
words, ciphers and document checks; vesk_qt adds Qt 6 windows for hosts.")

set(CPACK_COMPONENT_DEV_DEPENDS runtime)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libvesk-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "qt6-base-dev")
set(CPACK_DEBIAN_DEV_PACKAGE_RECOMMENDS "pkg-config")
set(CPACK_COMPONENT_DEV_DESCRIPTION "service library for insurance-calculation modules (development files)
Headers under /usr/include/vesk, the CMake package (find_package(vesk
COMPONENTS core qt) with the targets vesk::core and vesk::qt) and the
pkg-config files vesk-core, vesk-report and vesk-qt.")

set(CPACK_COMPONENT_TOOL_DEPENDS runtime)
set(CPACK_DEBIAN_TOOL_PACKAGE_NAME vesk)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_TOOL_DESCRIPTION "command-line tool of the vesk service library
Runs one library operation per command on a workstation database: SQL,
variables, memos, the file store, generators, calculations, amounts in
words, document checks and ciphers.")

# Each package's copyright and Debian changelog, as Debian policy asks; only
# in a build for packages (scripts/package.sh), not in a plain install.
option(VESK_DEBIAN_DOCS "Install the Debian copyright and changelog files" OFF)
if(VESK_DEBIAN_DOCS)
  string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  file(WRITE ${PROJECT_BINARY_DIR}/debian/changelog.Debian
       "vesk (${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}) unstable; urgency=medium\n\n"
       "  * Packages of the vesk_api source tree.\n\n"
       " -- ${CPACK_PACKAGE_CONTACT}  ${changelog_date}\n")
  execute_process(COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/debian/changelog.Debian COMMAND_ERROR_IS_FATAL ANY)
  foreach(component IN LISTS CPACK_COMPONENTS_ALL)
    string(TOUPPER ${component} upper)
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME} COMPONENT ${component})
  endforeach()
endif()

include(CPack)
