#!/usr/bin/env bash
# Installs every Debian package that building and testing the project needs.
# Idempotent and quiet: when everything is present it only asks dpkg and exits;
# `apt-get update` runs only when something is missing. Works as root without
# sudo and without a terminal.
set -euo pipefail

packages=(
  # build; python3 makes `man vesk` and the bash completion from the tool's help
  g++ cmake ninja-build pkg-config python3
  # core
  libsqlite3-dev unixodbc-dev libpugixml-dev libzip-dev libcurl4-openssl-dev
  libgcrypt20-dev libxml2-dev libjpeg62-turbo-dev libv4l-dev
  # Access files (.mdb, .accdb): libmdb, and mdb-export that the tests compare with
  mdbtools-dev mdbtools
  # command-line tool
  libcli11-dev nlohmann-json3-dev
  # e-mail: the desktop's mail program through xdg-email
  xdg-utils
  # report engine: image writers (TIFF), GIF, barcodes, OpenDocument zips, metric-compatible
  # fonts for templates drawn in Arial and Times New Roman, LibreOffice for XLS
  qt6-image-formats-plugins libgif-dev libzint-dev fonts-liberation2 libreoffice-calc-nogui
  # Qt module
  qt6-base-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libsqliteodbc python3-aiosmtpd
  # the PostgreSQL kind: its ODBC driver, the throwaway server of its tests, and libpq for the
  # raw figures of its benchmark and of the Jet
  # statements' runs on PostgreSQL 15
  postgresql odbc-postgresql libpq-dev
  # archive tests: 7-Zip makes and opens WinZip AES archives as another program
  7zip
  # reading report exports back: PDF texts and pages, ODT and RTF through LibreOffice
  poppler-utils libreoffice-writer-nogui
  # the install test builds the examples' Makefiles (pkg-config)
  make
  # the documentation tests: `man vesk` rendered, its completion run in bash
  man-db bash
  # Debian packages (scripts/package.sh): dpkg-shlibdeps, and lintian to inspect them
  dpkg-dev fakeroot lintian
  # a FUSE mount (bindfs) stands in for a network filesystem the embedded database refuses
  bindfs
  # a certificate for the STARTTLS test
  openssl
  # Excel forms: .xls templates and PDF prints through LibreOffice Calc (above), driven through UNO
  # by the server of the LibreOffice the user's processes share (/usr/bin/python3); the benchmark's
  # comparison drives LibreOffice cell by cell through UNO too
  python3-uno
  # fuzz targets (VESK_FUZZ): clang and its libFuzzer runtime
  clang libclang-rt-14-dev
  # the API reference (the docs target), whose warnings fail the tests
  doxygen
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "install-deps: installing ${missing[*]}"
as_root=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install ${missing[*]}" >&2; exit 1; }
  as_root=(sudo -n)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
