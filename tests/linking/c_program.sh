#!/usr/bin/env bash
# A C program built against the public header and our library writes a complete file.
# Usage: c_program.sh WRITE_FILE_PROGRAM REFERENCE_FILES_DIR
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

out=$("$1" "$work" "$2") || fail "the program failed: $out"
[ "$out" = "library 30000: file written" ] || fail "unexpected output: $out"
[ -f "$work/EFD_ICMS_IPI.txt" ] || fail "no finished file"
[ ! -e "$work/EFD_ICMS_IPI_erros.txt" ] || fail "errors reported: $(cat "$work/EFD_ICMS_IPI_erros.txt")"
expected=$'|0000|019|0|01012025|31012025|Empresa Exemplo Ltda|11222333000181||BA|12345663|2927408|||A|1|\r'
[ "$(head -n 1 "$work/EFD_ICMS_IPI.txt")" = "$expected" ] || fail "first line: $(head -n 1 "$work/EFD_ICMS_IPI.txt")"
lines=$(wc -l <"$work/EFD_ICMS_IPI.txt")
[ "$(tail -n 1 "$work/EFD_ICMS_IPI.txt")" = "|9999|$lines|"$'\r' ] || fail "last line: $(tail -n 1 "$work/EFD_ICMS_IPI.txt")"
# Wrong use ends with the usage line, not a crash.
"$1" >/dev/null 2>"$work/usage" && fail "accepted no arguments"
grep -q '^usage:' "$work/usage" || fail "no usage line"
echo "the C program wrote a complete file"
