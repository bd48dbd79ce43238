#!/usr/bin/env bash
# `cmake --install` lays out a usual Linux tree that works where it lands, and the README's three
# examples (the C header, pkg-config, find_package) build and run against it as written.
# Usage: install_tree.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
  cat "$work/install.log"
  fail "cmake --install failed"
  exit 1
}
for file in bin/escrivania-run bin/escrivania-console lib/libEscrivania.so.3.0.0 include/escrivania/escrivania.h \
  share/escrivania/CFOP.res share/escrivania/NCM.res share/escrivania/MUNICIPIO.res share/escrivania/PAIS.res \
  lib/pkgconfig/escrivania.pc lib/cmake/Escrivania/EscrivaniaConfig.cmake \
  lib/cmake/Escrivania/EscrivaniaConfigVersion.cmake share/applications/escrivania-console.desktop \
  share/icons/hicolor/256x256/apps/escrivania.png; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
[ "$(readlink "$prefix/lib/libEscrivania.so.3")" = libEscrivania.so.3.0.0 ] || fail "no link libEscrivania.so.3"
[ "$(readlink "$prefix/lib/libEscrivania.so")" = libEscrivania.so.3 ] || fail "no link libEscrivania.so"
for program in escrivania-run escrivania-console; do
  runpath=$(readelf -d "$prefix/bin/$program" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  [ "$runpath" = '$ORIGIN/../lib' ] || fail "$program has RUNPATH '$runpath'"
done

# The installed escrivania-run takes the installed library and starts with the installed reference
# files as its input directory, so that Inicia_SPED finds them and the file is finished.
# The canned values of a few records make a file that the rules between records refuse (blocks
# missing), so it keeps its temporary name; the reference files were found all the same.
out=$(env -u LD_LIBRARY_PATH "$prefix/bin/escrivania-run" --output "$work" "Registro 0000" "Registro 0001" \
  "Registro 0990" "Registro 9001" "Registro 9900" "Registro 9990" "Registro 9999" 2>&1)
grep -q "Verifique os arquivo de saída em $work" <<<"$out" || fail "installed escrivania-run: $out"
[ -f "$work/EFD_ICMS_IPI.txt.parcial" ] || fail "installed escrivania-run wrote no file: $out"
! grep -q "encontrado em" "$work/EFD_ICMS_IPI_erros.txt" || fail "reference files not found: $out"
rm -f "$work"/EFD_ICMS_IPI*

# Before any file is open, the installed library judges NCM codes by the installed NCM.res: a code
# of a chapter that exists but absent from the table passes only when no table was found.
python3 - "$prefix/lib/libEscrivania.so.3" <<'PY' || fail "the installed library did not find its reference files"
import ctypes, struct, sys
library = ctypes.CDLL(sys.argv[1])
library.vCOD_NCM.restype = ctypes.c_uint8
def text(value):
    data = value.encode("cp1252")
    buffer = ctypes.create_string_buffer(struct.pack("<HHii", 1252, 1, -1, len(data)) + data + b"\0")
    return ctypes.c_char_p(ctypes.addressof(buffer) + 12), buffer
known, keep1 = text("01012100")
unknown, keep2 = text("12345678")
sys.exit(0 if library.vCOD_NCM(known) == 1 and library.vCOD_NCM(unknown) == 0 else 1)
PY

# README shows the three examples exactly as they are built here.
python3 - "$source/README.md" "$source/docs/examples/write_file.c" "$source/docs/examples/CMakeLists.txt" <<'PY' ||
import sys
readme = open(sys.argv[1], encoding="utf-8").read()
for path in sys.argv[2:]:
    if open(path, encoding="utf-8").read() not in readme:
        sys.exit(f"README does not show {path} as it is")
PY
  fail "README's examples differ from docs/examples"
grep -qF 'cc -std=c99 write_file.c $(pkg-config --cflags --libs escrivania) -o write_file' "$source/README.md" ||
  fail "README does not show the pkg-config command built here"

cp "$source/docs/examples/write_file.c" "$source/docs/examples/CMakeLists.txt" "$work/"
mkdir "$work/out-pc" "$work/out-cmake"
(
  cd "$work" &&
    PKG_CONFIG_PATH="$prefix/lib/pkgconfig" eval cc -std=c99 -Wall -Wextra -Werror -pedantic write_file.c \
      '$(pkg-config --cflags --libs escrivania)' -o write_file
) >"$work/pc.log" 2>&1 || fail "the pkg-config example does not build: $(cat "$work/pc.log")"
out=$(LD_LIBRARY_PATH="$prefix/lib" "$work/write_file" "$work/out-pc" "$prefix/share/escrivania" 2>&1)
[ "$out" = "library 30000: file written" ] || fail "the pkg-config example: $out"

cmake -S "$work" -B "$work/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >"$work/cmake.log" 2>&1 &&
  cmake --build "$work/build" >>"$work/cmake.log" 2>&1 || fail "the find_package example does not build: $(cat "$work/cmake.log")"
out=$("$work/build/write_file" "$work/out-cmake" "$prefix/share/escrivania" 2>&1)
[ "$out" = "library 30000: file written" ] || fail "the find_package example: $out"
cmp -s "$work/out-pc/EFD_ICMS_IPI.txt" "$work/out-cmake/EFD_ICMS_IPI.txt" || fail "the two examples wrote different files"

[ "$failures" -eq 0 ] || exit 1
echo "install tree and examples work"
