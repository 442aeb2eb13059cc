#!/usr/bin/env bash
# Installs a built tree into a temporary prefix and uses it the way a module
# or host developer would: the installed headers compile alone, the example
# module and host build out of tree once with find_package and once with
# pkg-config, and the host runs the module (and two bad module files)
# offscreen on a workstation database made with the installed tool. The
# window is saved as host.png in the work folder.
#
#   install_examples.sh <build dir> <source dir> <work dir>
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
work=$3
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

echo "== install into $prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
for f in lib/libvesk_core.so lib/libvesk_core.so.0 lib/libvesk_qt.so.0 lib/libvesk_report.so.0 bin/vesk share/vesk/host_schema.sql \
         share/man/man1/vesk.1.gz share/bash-completion/completions/vesk \
         lib/cmake/vesk/vesk-config.cmake lib/pkgconfig/vesk-core.pc lib/pkgconfig/vesk-qt.pc lib/pkgconfig/vesk-report.pc \
         include/vesk/api/Tvesk_api.h include/vesk/db/cursor/query.h include/vesk/ui/qt/install.h \
         include/vesk/report/install.h; do
  [[ -e $prefix/$f ]] || fail "$f is not installed"
done
[[ $(readelf -d "$prefix/lib/libvesk_core.so.0" | grep SONAME) == *"[libvesk_core.so.0]"* ]] || fail "soname of vesk_core"
# Internals stay out: only the facade, its cursor and what they include.
for internal in db/driver.h db/connection.h api/api_call.h rtl/app_folder.h; do
  [[ ! -e $prefix/include/vesk/$internal ]] || fail "internal header $internal is installed"
done
# Every installed header compiles on its own.
while IFS= read -r header; do
  echo "#include \"$header\"" | g++ -std=c++20 -fsyntax-only -x c++ - -I"$prefix/include/vesk" ||
    fail "installed header $header does not compile alone"
done < <(cd "$prefix/include/vesk" && find . -name '*.h' | sed 's|^\./||' | sort)

# Warnings in the installed headers show in a consumer's build too. A library
# built with the sanitizers needs their runtime in every program that loads it.
flags="-Wall -Wextra -Werror"
if grep -q '^VESK_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then flags+=" -fsanitize=address,undefined"; fi
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig

echo "== examples with find_package"
for example in module host; do
  cmake -S "$source/examples/$example" -B "$work/cmake-$example" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_FLAGS="$flags" >"$work/cmake-$example.log" ||
    { cat "$work/cmake-$example.log"; fail "configuring the $example example with find_package"; }
  cmake --build "$work/cmake-$example" >>"$work/cmake-$example.log" ||
    { cat "$work/cmake-$example.log"; fail "building the $example example with find_package"; }
done

echo "== examples with pkg-config"
[[ $(pkg-config --modversion vesk-core) == "$(pkg-config --modversion vesk-qt)" ]] || fail "pkg-config versions"
pkg-config --libs vesk-report | grep -q -- -lvesk_report || fail "vesk-report.pc does not link the engine"
cp -r "$source/examples" "$work/pkg-config"
for example in module host; do
  # No rpath given here: the Makefiles take it from the .pc files.
  make -s -C "$work/pkg-config/$example" CXXFLAGS="-O0 -g $flags" ||
    fail "building the $example example with pkg-config"
done

echo "== a workstation database made with the installed tool"
app=$work/app
mkdir -p "$app"  # a folder named with --app-dir must exist
vesk() { "$prefix/bin/vesk" --app-dir "$app" "$@" >/dev/null; }
vesk init
grep -v '^--' "$source/examples/module/register.sql" | while IFS= read -r statement; do vesk sql "$statement"; done
vesk var set _vesk_global_tekushi_polzovatel_id_ 1
vesk var set example_default_power_hp 180 --module-id 10
mkdir -p "$app/modules"
cp "$work/cmake-module/libexample_module.so" "$app/modules/"
echo "not a library" >"$app/modules/broken.so"
echo 'extern "C" int something_else() { return 0; }' |
  g++ $flags -shared -fPIC -x c++ - -o "$app/modules/no_entry.so"

run_host() {  # host binary, output prefix, module files...
  local host=$1 out=$2
  shift 2
  local args=()
  for module in "$@"; do args+=(--run "$module"); done
  QT_QPA_PLATFORM=offscreen "$host" --app-dir "$app" --screenshot "$out.png" "${args[@]}" \
    >"$out.out" 2>"$out.err" || { cat "$out.out" "$out.err"; fail "$host exited with $?"; }
}
expect() {  # file, text
  grep -qF -- "$2" "$1" || { cat "$1"; fail "$1 lacks: $2"; }
}

echo "== the host's help needs no display"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/cmake-host/example_host" --help >"$work/help.out" 2>&1 ||
  { cat "$work/help.out"; fail "example_host --help without a display"; }
expect "$work/help.out" "QT_QPA_PLATFORM=offscreen"
expect "$work/help.out" "--screenshot"

echo "== the host runs the module offscreen"
run_host "$work/cmake-host/example_host" "$work/host" \
  "$app/modules/broken.so" "$app/modules/no_entry.so" "$app/modules/libexample_module.so"
expect "$work/host.err" "Модуль broken.so не загружен: это не библиотека модуля"
expect "$work/host.err" "Модуль no_entry.so не запущен: в нём нет точки входа vesk_module_run"
query() { "$prefix/bin/vesk" --app-dir "$app" --format csv sql "$1" | tail -n +2; }
calc=$(query "select id from _vesk_calcs_")
[[ $calc =~ ^[0-9]+$ ]] || fail "one calc expected, found: $calc"
expect "$work/host.out" "Предупреждение: расчёт $calc: мощность 180 л.с. выше 150"
expect "$work/host.out" "Фрейм: Расчёт ОСАГО"
expect "$work/host.out" "Модуль libexample_module.so закрыт"
# The library's information lines are shown as such, not labelled "Error".
expect "$work/host.out" "Module_id=10 Информация: расчёт"
! grep -qF "Error: Информация" "$work/host.out" || { cat "$work/host.out"; fail "an information line labelled Error"; }
[[ $(stat -c %s "$work/host.png") -gt 10000 ]] || fail "the screenshot is missing or empty"
[[ $(query "select premium, premium_words from example_osago_calc where calc_id=$calc") == \
   "6400,Шесть тысяч четыреста рублей 00 копеек" ]] || fail "premium of calc $calc: $(query "select * from example_osago_calc")"
[[ $(query "select s.status from _vesk_calcs_ c join vesk_global_raschet_statuses s on s.id=c.status_id") == "Черновик" ]] ||
  fail "status of calc $calc"

echo "== the pkg-config builds run the same way"
# A fresh host has no current calc: the first run makes one, the second
# reopens it (the grid's current row) and reads its input back.
module=$work/pkg-config/module/libexample_module.so
run_host "$work/pkg-config/host/example_host" "$work/host-pkg-config" "$module" "$module"
[[ $(grep -c "Модуль libexample_module.so закрыт" "$work/host-pkg-config.out") == 2 ]] ||
  { cat "$work/host-pkg-config.out"; fail "the module did not run twice"; }
[[ $(query "select count(*) from _vesk_calcs_") == 2 ]] || fail "two calcs expected: $(query "select id from _vesk_calcs_")"
[[ $(query "select count(*) from example_osago_calc") == 2 ]] || fail "two premiums expected"
[[ $("$prefix/bin/vesk" --app-dir "$app" var get example_runs --module-id 10) == *3* ]] || fail "run counter"
echo "ok: screenshot in $work/host.png"
