# Install rules. Each library is installed by one call:
#
#   vesk_install_library(<target> COMPONENT <name>
#       [HEADERS <header>...]                  # paths under src/ (or absolute, under the generated folder)
#       [FIND_DEPENDENCY "<find_package arguments>"...]   # for each outside package it links publicly
#       [PKG_CONFIG <module> DESCRIPTION <text> [PKG_REQUIRES <module>...]])
#   vesk_install_library(<target> PLUGIN)      # loaded with dlopen by its plain name
#
# A library becomes the imported target vesk::<name> of the CMake package
# (cmake/vesk-config.cmake.in), with a soname version, its headers under
# include/vesk/ and, when asked, a pkg-config file. A call for a target this
# build does not make is skipped: the component is then absent from the
# package, and find_package fails only for a consumer that asks for it.
#
# What goes into which Debian package is the install component:
# runtime (shared libraries, plug-ins), dev (headers, .so links, CMake and
# pkg-config files), tool (the vesk tool and its data).

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VESK_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/vesk)
set(VESK_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/vesk)
set(VESK_HEADER_BASE_DIRS ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/src/generated)

# An installed library finds its siblings (and core its plug-ins) through
# $ORIGIN, so any prefix works; the system library folder needs no run path.
list(FIND CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES ${CMAKE_INSTALL_FULL_LIBDIR} _vesk_libdir_is_system)
if(_vesk_libdir_is_system EQUAL -1)
  set(VESK_LIBRARY_RPATH "$ORIGIN")
  file(RELATIVE_PATH _vesk_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set(VESK_TOOL_RPATH "$ORIGIN/${_vesk_bin_to_lib}")
else()
  set(VESK_LIBRARY_RPATH "")
  set(VESK_TOOL_RPATH "")
endif()

# Each linked outside target (Qt6::Widgets) must have its package named in
# FIND_DEPENDENCY, here or in a vesk component it links, or a consumer of the
# installed target would fail to link. Sets _vesk_requires: the vesk
# components it links.
function(_vesk_check_public_links target find_dependencies)
  get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  set(vesk_requires)
  set(outside)
  foreach(link IN LISTS links)
    if(NOT link OR link MATCHES "^\\$<")
      continue()
    endif()
    get_property(linked_component GLOBAL PROPERTY VESK_COMPONENT_OF_${link})
    if(linked_component)
      list(APPEND vesk_requires ${linked_component})
      get_property(inherited GLOBAL PROPERTY VESK_FIND_DEPENDENCY_${linked_component})
      list(APPEND find_dependencies ${inherited})
    elseif(TARGET ${link})
      list(APPEND outside ${link})
    endif()
  endforeach()
  foreach(link IN LISTS outside)
    if(link MATCHES "^PkgConfig::")
      message(FATAL_ERROR "${target} links ${link} publicly; an imported pkg-config target cannot be exported: "
                          "link it PRIVATE or use the package's CMake config")
    elseif(link MATCHES "^([A-Za-z0-9_]+)::")
      set(package ${CMAKE_MATCH_1})
      set(named FALSE)
      foreach(dependency IN LISTS find_dependencies)
        if(dependency MATCHES "^${package}( |$)")
          set(named TRUE)
        endif()
      endforeach()
      if(NOT named)
        message(FATAL_ERROR "${target} links ${link} publicly: add FIND_DEPENDENCY \"${package} ...\" "
                            "to its vesk_install_library call")
      endif()
    else()
      message(FATAL_ERROR "${target} links ${link} publicly: install it with vesk_install_library first")
    endif()
  endforeach()
  set(_vesk_requires ${vesk_requires} PARENT_SCOPE)
endfunction()

function(vesk_install_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "PLUGIN" "COMPONENT;PKG_CONFIG;DESCRIPTION"
                        "HEADERS;FIND_DEPENDENCY;PKG_REQUIRES")
  if(NOT TARGET ${target})
    message(STATUS "vesk: ${target} is not built here; its component is not installed")
    return()
  endif()
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${VESK_LIBRARY_RPATH}")
  get_target_property(binary_dir ${target} BINARY_DIR)
  set_property(GLOBAL APPEND PROPERTY VESK_LIBRARY_DIRS ${binary_dir})

  if(arg_PLUGIN)
    # The loader asks for libNAME.so itself: no soname version, and the plain
    # name belongs to the runtime package.
    install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime)
    return()
  endif()
  if(NOT arg_COMPONENT)
    message(FATAL_ERROR "vesk_install_library(${target}): COMPONENT is required")
  endif()
  set(component ${arg_COMPONENT})
  set_property(GLOBAL PROPERTY VESK_COMPONENT_OF_${target} ${component})
  set_property(GLOBAL PROPERTY VESK_FIND_DEPENDENCY_${component} ${arg_FIND_DEPENDENCY})

  set_target_properties(${target} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    EXPORT_NAME ${component})
  # The tree's include folders serve the build only; consumers include
  # "api/Tvesk_api.h" and the like from include/vesk, as inside the tree.
  get_target_property(include_dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(include_dirs)
    list(TRANSFORM include_dirs REPLACE "^([^$].*)$" "$<BUILD_INTERFACE:\\1>")
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${include_dirs}")
  endif()
  target_include_directories(${target} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/vesk>)
  set(header_rule)
  if(arg_HEADERS)
    list(TRANSFORM arg_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/src/ REGEX "^[^/]")
    target_sources(${target} PUBLIC FILE_SET vesk_public_headers TYPE HEADERS
      BASE_DIRS ${VESK_HEADER_BASE_DIRS}
      FILES ${arg_HEADERS})
    set(header_rule FILE_SET vesk_public_headers DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vesk COMPONENT dev)
  endif()
  install(TARGETS ${target} EXPORT vesk-${component}-targets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
    ${header_rule})
  install(EXPORT vesk-${component}-targets NAMESPACE vesk:: DESTINATION ${VESK_INSTALL_CMAKEDIR} COMPONENT dev)

  # The component's file for the package config: the components and packages
  # it needs, then its targets.
  _vesk_check_public_links(${target} "${arg_FIND_DEPENDENCY}")
  set(body "# vesk::${component} and what it needs.\n")
  foreach(required IN LISTS _vesk_requires)
    string(APPEND body "include(\"\${CMAKE_CURRENT_LIST_DIR}/vesk-${required}-component.cmake\")\n")
  endforeach()
  foreach(dependency IN LISTS arg_FIND_DEPENDENCY)
    string(APPEND body "find_dependency(${dependency})\n")
  endforeach()
  string(APPEND body "include(\"\${CMAKE_CURRENT_LIST_DIR}/vesk-${component}-targets.cmake\")\n"
                     "set(vesk_${component}_FOUND TRUE)\n")
  set(component_file ${PROJECT_BINARY_DIR}/vesk-package/vesk-${component}-component.cmake)
  file(WRITE ${component_file} "${body}")
  install(FILES ${component_file} DESTINATION ${VESK_INSTALL_CMAKEDIR} COMPONENT dev)

  if(arg_PKG_CONFIG)
    # Relocatable: the prefix is found from the .pc file's own folder.
    string(REGEX MATCHALL "[^/]+" depth "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
    set(VESK_PC_PREFIX "\${pcfiledir}")
    foreach(unused IN LISTS depth)
      string(APPEND VESK_PC_PREFIX "/..")
    endforeach()
    set(VESK_PC_NAME ${arg_PKG_CONFIG})
    set(VESK_PC_DESCRIPTION ${arg_DESCRIPTION})
    list(JOIN arg_PKG_REQUIRES " " VESK_PC_REQUIRES)
    get_target_property(VESK_PC_LIBRARY ${target} OUTPUT_NAME)
    if(NOT VESK_PC_LIBRARY)
      set(VESK_PC_LIBRARY ${target})
    endif()
    set(pc_file ${PROJECT_BINARY_DIR}/vesk-package/${arg_PKG_CONFIG}.pc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/vesk.pc.in ${pc_file} @ONLY)
    install(FILES ${pc_file} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
  endif()
endfunction()

# The package's entry file and its version; components are found file by file.
function(vesk_install_package)
  set(config ${PROJECT_BINARY_DIR}/vesk-package/vesk-config.cmake)
  set(version ${PROJECT_BINARY_DIR}/vesk-package/vesk-config-version.cmake)
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/vesk-config.cmake.in ${config}
    INSTALL_DESTINATION ${VESK_INSTALL_CMAKEDIR})
  write_basic_package_version_file(${version} COMPATIBILITY SameMajorVersion)
  install(FILES ${config} ${version} DESTINATION ${VESK_INSTALL_CMAKEDIR} COMPONENT dev)
endfunction()

# An executable for the tool package, with data files under share/vesk.
function(vesk_install_tool target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DATA")
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${VESK_TOOL_RPATH}")
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
  if(arg_DATA)
    install(FILES ${arg_DATA} DESTINATION ${VESK_INSTALL_DATADIR} COMPONENT tool)
  endif()
endfunction()
