# What `cmake --install` puts where, and the Debian packages made from it
# (cmake/Packaging.cmake). One call per library (cmake/VeskInstall.cmake); a
# library this build does not make is skipped.

include(cmake/VeskInstall.cmake)

# The facade and the headers it includes, the cursor it hands out (with its
# fields and its exception), the host command texts, and the UI services a
# host installs or resets, the KLADR state record and the names of a separated
# address; not the internals behind them.
vesk_install_library(vesk_core COMPONENT core
  HEADERS
    api/Tvesk_api.h api/error_codes.h api/host_callback.h api/host_commands.h calc/xml_handoff.h
    rtl/ansi_string.h rtl/date_time.h rtl/string_list.h rtl/stream.h rtl/variant.h
    db/db_error.h db/sql_form.h db/cursor/query.h db/cursor/field.h db/cursor/field_type.h db/cursor/result_set.h
    ui/ui_services.h ui/ui_constants.h print/qr_form.h print/report_engine.h
    kladr/kladr_state.h kladr/separated_address.h
    ${PROJECT_BINARY_DIR}/src/generated/api/version.h
  FIND_DEPENDENCY Threads
  PKG_CONFIG vesk-core DESCRIPTION "Service library for insurance-calculation modules")

# A host without vesk_qt installs the engine itself (report/install.h).
vesk_install_library(vesk_report COMPONENT report
  HEADERS report/install.h
  FIND_DEPENDENCY "Qt6 COMPONENTS Gui PrintSupport"
  PKG_CONFIG vesk-report DESCRIPTION "Banded report engine of the vesk service library" PKG_REQUIRES vesk-core Qt6Gui Qt6PrintSupport)

vesk_install_library(vesk_qt COMPONENT qt
  HEADERS ui/qt/install.h ui/qt/control_adapters.h ui/qt/qr_report_form.h
  FIND_DEPENDENCY "Qt6 COMPONENTS Widgets PrintSupport"
  PKG_CONFIG vesk-qt DESCRIPTION "Qt 6 windows for the vesk service library" PKG_REQUIRES vesk-core Qt6Widgets Qt6PrintSupport)

vesk_install_library(Hash_GOST_R_34_11_94 PLUGIN)

vesk_install_package()

# The tool, and the host's shared schema that `vesk init` creates, for hosts
# that set up a workstation database themselves.
vesk_install_tool(vesk DATA ${PROJECT_SOURCE_DIR}/sql/host_schema.sql)
# Its manual and bash completion, made from its help.
include(cmake/VeskToolDocs.cmake)

include(cmake/Packaging.cmake)
