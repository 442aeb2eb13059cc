# Every outside library comes from Debian packages (scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
# SQL Server, Oracle and other servers through unixODBC.
pkg_check_modules(ODBC REQUIRED IMPORTED_TARGET odbc)
# Webcam capture: Video4Linux2 through libv4l2, pictures through libjpeg-turbo.
pkg_check_modules(V4L2 REQUIRED IMPORTED_TARGET libv4l2)
find_package(JPEG REQUIRED)
# The command-line tool: argument parsing and JSON output.
find_package(CLI11 CONFIG REQUIRED)
find_package(nlohmann_json REQUIRED)

if(VESK_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(VESK_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
if(VESK_BUILD_QT)
  find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport)
  if(VESK_BUILD_TESTS)
    find_package(Qt6 REQUIRED COMPONENTS Test)
  endif()
endif()
