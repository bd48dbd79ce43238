#!/usr/bin/env bash
# The library's interface is exactly the 360 functions of functions.def: our libEscrivania.so and
# the stand-in export those names and nothing else, and both programs import those names and
# nothing else from it, so that any library with that interface serves them.
# Usage: exported_symbols.sh FUNCTIONS_DEF BIN_DIR STAND_IN_LIBRARY
set -u
def=$1
bin=$2
stand_in=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

sed -n 's/^ESC_[A-Z]*(\([A-Za-z0-9_]*\), *[0-9]*)$/\1/p' "$def" | sort >"$work/interface"
[ "$(wc -l <"$work/interface")" -eq 360 ] || fail "functions.def does not list 360 functions"

# What a library exports: its defined dynamic symbols, whatever their kind.
exports() { nm -D --defined-only "$1" | awk '{print $NF}' | sort -u; }
for library in "$bin/libEscrivania.so.3" "$stand_in"; do
  exports "$library" >"$work/exported"
  if ! diff "$work/interface" "$work/exported" >"$work/diff"; then
    fail "$(basename "$library") does not export exactly the 360 functions:"
    head -20 "$work/diff"
  fi
  soname=$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ "$soname" = libEscrivania.so.3 ] || fail "$(basename "$library") has SONAME '$soname', not libEscrivania.so.3"
done

# What a program imports from the library: everything it leaves undefined that its other libraries
# do not define. With the stand-in first on the path and every symbol bound at load time, ldd
# reports any symbol the program wants beyond the 360.
mkdir "$work/stand-in"
cp "$stand_in" "$work/stand-in/libEscrivania.so.3"
for program in escrivania-run escrivania-console; do
  [ -x "$bin/$program" ] || continue
  needed=$(readelf -d "$bin/$program" | sed -n 's/.*(NEEDED).*\[\(libEscrivania[^]]*\)\]/\1/p')
  [ "$needed" = libEscrivania.so.3 ] || fail "$program needs '$needed', not libEscrivania.so.3"
  unresolved=$(LD_LIBRARY_PATH="$work/stand-in" ldd -r "$bin/$program" 2>&1 | grep -i 'undefined symbol')
  [ -z "$unresolved" ] || fail "$program wants more than the 360 functions from the library: $unresolved"
  nm -D --undefined-only "$bin/$program" | awk '{print $NF}' | sort -u | comm -12 - "$work/interface" >"$work/imported"
  [ "$(wc -l <"$work/imported")" -eq 360 ] ||
    fail "$program imports $(wc -l <"$work/imported") of the 360 functions, not all of them"
  if [ "$(LD_LIBRARY_PATH="$work/stand-in" ldd "$bin/$program" | grep -c "$work/stand-in/libEscrivania.so.3")" -ne 1 ]; then
    fail "$program does not take the library from the library path"
  fi
done

# Both programs run on the stand-in: escrivania-run lists and presses; the console starts and keeps
# running (the loader would have stopped it at once) until it is told to stop.
out=$(LD_BIND_NOW=1 LD_LIBRARY_PATH="$work/stand-in" "$bin/escrivania-run" --output "$work" "Registro 0000" \
  "Registro 9999" 2>&1)
grep -q 'Verifique os arquivo de saída em' <<<"$out" || fail "escrivania-run did not run on the stand-in: $out"
LD_BIND_NOW=1 LD_LIBRARY_PATH="$work/stand-in" "$bin/escrivania-run" --list >/dev/null 2>&1 ||
  fail "escrivania-run --list did not run on the stand-in"
if [ -x "$bin/escrivania-console" ]; then
  LD_BIND_NOW=1 LD_LIBRARY_PATH="$work/stand-in" QT_QPA_PLATFORM=offscreen timeout 3 "$bin/escrivania-console" \
    >"$work/console.log" 2>&1
  status=$?
  [ "$status" -eq 124 ] || fail "the console did not keep running on the stand-in (status $status): $(head -5 "$work/console.log")"
fi

[ "$failures" -eq 0 ] || exit 1
echo "exports and imports are exactly the 360 functions"
