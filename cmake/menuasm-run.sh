#!/bin/sh
# One build step of menuasm_assemble(): runs asm on one source and keeps its
# output only when the run succeeds, so that a failed run leaves nothing that
# looks up to date. On failure the source's path goes before asm's message.
#
#   sh menuasm-run.sh ASM OUTPUT SOURCE [FLAGS]
asm=$1 output=$2 source=$3 flags=${4-}
status=0
if [ -n "$flags" ]; then
  "$asm" -f "$flags" "$source" >"$output.part" 2>"$output.log" || status=$?
else
  "$asm" "$source" >"$output.part" 2>"$output.log" || status=$?
fi
if [ "$status" -eq 0 ]; then
  mv -f "$output.part" "$output" && rm -f "$output.log"
  exit
fi
rm -f "$output.part" "$output"
# asm's own message is the last line it wrote; the progress lines before it
# stay in the log.
printf '%s: %s\n' "$source" "$(tail -n 1 "$output.log")" >&2
exit "$status"
