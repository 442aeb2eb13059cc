# The API reference: Doxygen over the installed headers (the file sets of
# cmake/Install.cmake), written to docs/api/html of the build tree by
# `cmake --build <build> --target docs`. An undocumented public member of an
# installed header is a warning, and any warning fails the target, so the
# reference cannot fall behind the headers; the test Docs.ApiReference builds
# the target with the other tests.

find_package(Doxygen)
if(NOT DOXYGEN_FOUND)
  message(STATUS "vesk: doxygen not found; no docs target (scripts/install-deps.sh installs it)")
  return()
endif()

# A function, so the DOXYGEN_ settings stay out of the including scope.
function(vesk_add_docs)
  set(vesk_doc_headers)
  foreach(target IN ITEMS vesk_core vesk_report vesk_qt)
    if(TARGET ${target})
      get_target_property(headers ${target} HEADER_SET_vesk_public_headers)
      list(APPEND vesk_doc_headers ${headers})
    endif()
  endforeach()

  set(DOXYGEN_PROJECT_NAME "vesk")
  set(DOXYGEN_PROJECT_NUMBER ${PROJECT_VERSION})
  set(DOXYGEN_PROJECT_BRIEF "Service library for insurance-calculation modules")
  set(DOXYGEN_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/docs/api)
  # Names as a consumer includes them: "api/Tvesk_api.h".
  set(DOXYGEN_FULL_PATH_NAMES YES)
  set(DOXYGEN_STRIP_FROM_PATH ${VESK_HEADER_BASE_DIRS})
  set(DOXYGEN_STRIP_FROM_INC_PATH ${VESK_HEADER_BASE_DIRS})
  set(DOXYGEN_USE_MDFILE_AS_MAINPAGE ${PROJECT_SOURCE_DIR}/docs/api/mainpage.md)
  set(DOXYGEN_JAVADOC_AUTOBRIEF YES)
  set(DOXYGEN_EXTRACT_ALL NO)
  set(DOXYGEN_EXTRACT_PRIVATE NO)
  set(DOXYGEN_EXTRACT_STATIC YES)
  # The reference is what a module or host calls; the protected parts serve the
  # library's own class chain, so they are read as private and left out.
  set(DOXYGEN_ENABLE_PREPROCESSING YES)
  set(DOXYGEN_MACRO_EXPANSION YES)
  set(DOXYGEN_EXPAND_ONLY_PREDEF YES)
  set(DOXYGEN_PREDEFINED "protected=private")
  # One comment above a group of declarations (///@{ .. ///@}) documents each of them.
  set(DOXYGEN_DISTRIBUTE_GROUP_DOC YES)
  set(DOXYGEN_SORT_MEMBER_DOCS NO)
  set(DOXYGEN_WARN_IF_UNDOCUMENTED YES)
  set(DOXYGEN_WARN_IF_DOC_ERROR YES)
  set(DOXYGEN_WARN_AS_ERROR FAIL_ON_WARNINGS)
  set(DOXYGEN_QUIET YES)
  set(DOXYGEN_HAVE_DOT NO)
  set(DOXYGEN_GENERATE_LATEX NO)
  set(DOXYGEN_GENERATE_TREEVIEW YES)

  doxygen_add_docs(docs ${vesk_doc_headers} ${PROJECT_SOURCE_DIR}/docs/api/mainpage.md
    ${PROJECT_SOURCE_DIR}/docs/api/namespaces.dox
    COMMENT "API reference of the installed headers")
  set(vesk_docs_html ${DOXYGEN_OUTPUT_DIRECTORY}/html PARENT_SCOPE)
endfunction()
vesk_add_docs()

# Installed only when asked for (--component doc), after the target has run.
include(GNUInstallDirs)
install(DIRECTORY ${vesk_docs_html}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vesk/api
  COMPONENT doc EXCLUDE_FROM_ALL OPTIONAL)

if(VESK_BUILD_TESTS)
  add_test(NAME Docs.ApiReference COMMAND ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --target docs)
endif()
