#!/usr/bin/env bash
# Inspects the Debian packages that scripts/package.sh built: their contents
# and declared dependencies, that the three unpacked together give a working
# development tree (the example module builds against it with find_package and
# with pkg-config, the tool runs), and what lintian says.
#
#   inspect_packages.sh <folder with the .deb files> <source dir>
set -euo pipefail
debs=$(realpath "$1")
source=$(realpath "$2")
fail() { echo "FAIL: $*" >&2; exit 1; }
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

package() { compgen -G "$debs/$1_*.deb" | head -n1 || fail "no $1 package in $debs"; }
has() {  # package file, path
  dpkg-deb -c "$1" | awk '{print $6}' | grep -qx -- "./$2" || fail "$(basename "$1") lacks /$2"
}
lacks() {  # package file, path pattern
  ! dpkg-deb -c "$1" | awk '{print $6}' | grep -q -- "$2" || fail "$(basename "$1") holds $2"
}
depends() {  # package file, expected text in Depends
  dpkg-deb -f "$1" Depends | grep -qF -- "$2" || fail "$(basename "$1") does not depend on $2: $(dpkg-deb -f "$1" Depends)"
}
recommends() {  # package file, expected text in Recommends
  dpkg-deb -f "$1" Recommends | grep -qF -- "$2" ||
    fail "$(basename "$1") does not recommend $2: $(dpkg-deb -f "$1" Recommends)"
}

runtime=$(package libvesk0)
dev=$(package libvesk-dev)
tool=$(package vesk)
for deb in "$runtime" "$dev" "$tool"; do
  echo "== $(basename "$deb")"
  dpkg-deb -f "$deb" Package Version Section Depends Recommends
  dpkg-deb -c "$deb" | awk '{print "   " $6, $7, $8}'
done

has "$runtime" "usr/lib/$multiarch/libvesk_core.so.0.1.0"
has "$runtime" "usr/lib/$multiarch/libvesk_core.so.0"
has "$runtime" "usr/lib/$multiarch/libvesk_qt.so.0"
has "$runtime" "usr/lib/$multiarch/libvesk_report.so.0"
lacks "$runtime" "usr/include"
lacks "$runtime" "libvesk_core.so$"
depends "$runtime" "libsqlite3-0"
depends "$runtime" "libodbc2"
depends "$runtime" "libqt6widgets6"
recommends "$runtime" "libreoffice-calc-nogui | libreoffice-calc"
recommends "$runtime" "python3-uno"

has "$dev" "usr/include/vesk/api/Tvesk_api.h"
has "$dev" "usr/include/vesk/db/cursor/query.h"
has "$dev" "usr/lib/$multiarch/libvesk_core.so"
has "$dev" "usr/lib/$multiarch/cmake/vesk/vesk-config.cmake"
has "$dev" "usr/lib/$multiarch/pkgconfig/vesk-core.pc"
has "$dev" "usr/lib/$multiarch/pkgconfig/vesk-report.pc"
has "$dev" "usr/include/vesk/report/install.h"
lacks "$dev" "libvesk_core.so.0"
depends "$dev" "libvesk0 (= $(dpkg-deb -f "$runtime" Version))"
depends "$dev" "qt6-base-dev"

has "$tool" "usr/bin/vesk"
has "$tool" "usr/share/vesk/host_schema.sql"
has "$tool" "usr/share/man/man1/vesk.1.gz"
has "$tool" "usr/share/bash-completion/completions/vesk"
depends "$tool" "libvesk0"

echo "== the three unpacked together"
root=$work/root
for deb in "$runtime" "$dev" "$tool"; do dpkg-deb -x "$deb" "$root"; done
LD_LIBRARY_PATH=$root/usr/lib/$multiarch "$root/usr/bin/vesk" words 1234.56 | grep -q "тысяча" ||
  fail "the packaged tool does not run"
cmake -S "$source/examples/module" -B "$work/module" -G Ninja -DCMAKE_PREFIX_PATH="$root/usr" >/dev/null &&
  cmake --build "$work/module" >/dev/null || fail "the example module does not build with find_package"
cp -r "$source/examples/module" "$work/module-pc"
PKG_CONFIG_PATH=$root/usr/lib/$multiarch/pkgconfig make -s -C "$work/module-pc" ||
  fail "the example module does not build with pkg-config"

echo "== lintian"
lintian --tag-display-limit 0 --fail-on error "$runtime" "$dev" "$tool" || fail "lintian found errors"
echo "ok"
