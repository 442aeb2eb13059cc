# Every outside library comes from Debian packages (scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
# SQL Server, Oracle and other servers through unixODBC.
pkg_check_modules(ODBC REQUIRED IMPORTED_TARGET odbc)
# Compressed streams: ZIP archives with WinZip AES.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
# The GOST hash plug-in: the hash from libgcrypt, XML canonicalisation from
# libxml2; core checks WinZip AES authentication codes with libgcrypt.
pkg_check_modules(GCRYPT REQUIRED IMPORTED_TARGET libgcrypt)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
# XML documents: host answers, requests and exchanged data.
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
# The SMTP session of e-mail.
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
# Webcam capture: Video4Linux2 through libv4l2, pictures through libjpeg-turbo.
pkg_check_modules(V4L2 REQUIRED IMPORTED_TARGET libv4l2)
# Access (Jet, ACE) files are read with mdbtools' libmdb.
pkg_check_modules(LIBMDB REQUIRED IMPORTED_TARGET libmdb)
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
# The report engine: Qt Gui (rendering, PDF, images), libzip (OpenDocument),
# giflib (GIF, which Qt only reads) and libzint (barcodes).
find_package(Qt6 REQUIRED COMPONENTS Gui)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
find_package(GIF REQUIRED)
find_path(ZINT_INCLUDE_DIR zint.h REQUIRED)
find_library(ZINT_LIBRARY zint REQUIRED)
add_library(Zint::Zint UNKNOWN IMPORTED)
set_target_properties(Zint::Zint PROPERTIES IMPORTED_LOCATION ${ZINT_LIBRARY}
                                            INTERFACE_INCLUDE_DIRECTORIES ${ZINT_INCLUDE_DIR})
if(VESK_BUILD_QT)
  find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport)
  if(VESK_BUILD_TESTS)
    find_package(Qt6 REQUIRED COMPONENTS Test)
  endif()
endif()
