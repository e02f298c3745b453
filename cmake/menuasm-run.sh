#!/bin/sh
# One build step of menuasm_assemble(): runs asm on one source and keeps its
# output only when the run succeeds, so that a failed run leaves nothing that
# looks up to date. On failure the source's diagnostics are printed as
# compilers print theirs (PATH:LINE:COLUMN: error: ...), all of them, by
# asm-list with the same flag file; without asm-list, asm's own message
# follows the source's path. CHECK "check" lists the warnings of a source
# that assembles, "werror" fails it on them. An output whose bytes did not
# change is left as it was, time and all, so that the build tool need not
# redo what depends on it. The progress log stays in OUTPUT.log.
#
#   sh menuasm-run.sh ASM LIST OUTPUT SOURCE [FLAGS [CHECK]]
asm=$1 list=$2 output=$3 source=$4 flags=${5-} check=${6-}
status=0
if [ -n "$flags" ]; then
  "$asm" -f "$flags" "$source" >"$output.part" 2>"$output.log" || status=$?
else
  "$asm" "$source" >"$output.part" 2>"$output.log" || status=$?
fi

# asm-list with the flag file, diagnostics only, to standard error.
diagnose() {
  if [ -n "$flags" ]; then
    "$list" --check --color=never "$@" -f "$flags" "$source" >&2
  else
    "$list" --check --color=never "$@" "$source" >&2
  fi
}

if [ "$status" -eq 0 ]; then
  if [ -n "$list" ] && [ -n "$check" ]; then
    werror=
    [ "$check" = werror ] && werror=-Werror
    if ! diagnose $werror; then
      rm -f "$output.part" "$output"
      echo "menuasm: $source: warnings counted as errors (WERROR); progress log kept in $output.log" >&2
      exit 1
    fi
  fi
  if cmp -s "$output.part" "$output"; then
    rm -f "$output.part"
  else
    mv -f "$output.part" "$output" || exit
  fi
  exit
fi
rm -f "$output.part" "$output"
# asm's own message is the last line it wrote; the progress lines before it
# stay in the log. It is shown when asm-list is missing or finds no error.
if [ -z "$list" ] || diagnose; then
  printf '%s: %s\n' "$source" "$(tail -n 1 "$output.log")" >&2
fi
echo "menuasm: $source: not assembled; progress log kept in $output.log" >&2
exit "$status"
