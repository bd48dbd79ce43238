#!/bin/sh
# The shipped library under strace: Finaliza_SPED flushes the file, names it, then flushes its folder,
# all before the program hears its answer. Skipped (77) where strace is missing or not allowed.
# Usage: flush_order.sh ESCRIVANIA_RUN
set -u
run=$1
command -v strace >/dev/null 2>&1 || { echo "strace is not installed"; exit 77; }
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/saida"
# LeakSanitizer cannot run under a tracer; leaks are not what is looked at here.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
# A small complete file, replayed: every call answers 0 and the file takes its final name.
sh "$(dirname "$0")/../minimal_file.sh" >"$dir/entrada.txt"
if ! strace -f -qq -e trace=fsync,fdatasync,renameat,renameat2,rename,write -o "$dir/trace" \
    "$run" --replay "$dir/entrada.txt" --output "$dir/saida" >/dev/null 2>"$dir/err"; then
  grep -q "PTRACE\|ptrace" "$dir/err" && { echo "strace is not allowed here"; exit 77; }
  cat "$dir/err"; exit 1
fi
[ -f "$dir/saida/EFD_ICMS_IPI.txt" ] || { echo "no finished file"; exit 1; }
# The calls of interest in order, one word each: fsync, rename, answer (the program's report).
grep -E 'fsync\(|fdatasync\(|rename.*EFD_ICMS_IPI\.txt\.parcial|write\(1,' "$dir/trace" |
  sed -E 's/^[0-9]+ +//; s/^(fsync|fdatasync)\(.*/fsync/; s/^rename.*/rename/; s/^write\(1,.*/answer/' |
  tr '\n' ' ' >"$dir/order"
echo "order: $(cat "$dir/order")"
grep -q 'fsync rename fsync answer' "$dir/order" || { echo "the flushes do not come before the answer"; exit 1; }
