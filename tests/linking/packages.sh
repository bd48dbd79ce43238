#!/usr/bin/env bash
# CPack makes a .deb that declares the runtime packages the programs need and works unpacked into
# a scratch root, and a .tar.gz of the same tree.
# Usage: packages.sh BUILD_DIR
set -u
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

(cd "$build" && cpack --config CPackConfig.cmake -B "$work/packages") >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  echo "FAIL: cpack failed"
  exit 1
}
deb=$(ls "$work"/packages/*.deb 2>/dev/null | head -n 1)
tgz=$(ls "$work"/packages/*.tar.gz 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no .deb made"
[ -n "$tgz" ] || fail "no .tar.gz made"
[ "$failures" -eq 0 ] || exit 1

depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6; do
  grep -q "$package" <<<"$depends" || fail "the .deb does not depend on $package: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = escrivania ] || fail "package name $(dpkg-deb -f "$deb" Package)"

root=$work/root
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
for file in usr/bin/escrivania-run usr/bin/escrivania-console usr/lib/libEscrivania.so.3 \
  usr/include/escrivania/escrivania.h usr/share/escrivania/NCM.res usr/lib/pkgconfig/escrivania.pc \
  usr/share/applications/escrivania-console.desktop; do
  [ -e "$root/$file" ] || fail "not in the .deb: $file"
done
listed=$(env -u LD_LIBRARY_PATH "$root/usr/bin/escrivania-run" --list 2>&1) || fail "escrivania-run --list: $listed"
grep -q 'Registro 0000' <<<"$listed" || fail "escrivania-run --list lists no Registro 0000"
out=$(env -u LD_LIBRARY_PATH "$root/usr/bin/escrivania-run" --output "$work" Sequencia0000000504500460046509901 2>&1)
grep -q "Verifique os arquivo de saída em $work" <<<"$out" || fail "the canned sequence from the .deb: $out"
# The sequence's participant and item are referred to by no written record: the whole file keeps
# its temporary name, and the error file says why.
grep -q '^|9999|' "$work/EFD_ICMS_IPI.txt.parcial" || fail "the canned sequence from the .deb wrote no whole file"
grep -q 'regra 0150-02-1' "$work/EFD_ICMS_IPI_erros.txt" || fail "the canned sequence's error file lacks the end rules"

tar -tzf "$tgz" >"$work/tgz"
for file in bin/escrivania-run lib/libEscrivania.so.3.0.0 share/escrivania/CFOP.res; do
  grep -q "/$file\$" "$work/tgz" || fail "not in the .tar.gz: $file"
done

[ "$failures" -eq 0 ] || exit 1
echo "the .deb and the .tar.gz work"
