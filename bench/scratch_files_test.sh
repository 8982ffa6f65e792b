#!/usr/bin/env bash
# The bench scripts write only inside their scratch folder: own_file
# (bench/scratch_files.sh) refuses every path that leads out of it, through a
# link or otherwise, and takes the scratch folder's own files.
set -u
work="$(mktemp -d)"
trap 'rm -rf "$work" "$outside"' EXIT
outside="$(mktemp -d)"
. "$(dirname "$0")/scratch_files.sh"
mkdir -p "$work/game/data"
touch "$outside/file"
ln -s "$outside" "$work/game/data/linked"
ln -s "$outside/file" "$work/game/data/file_link"
failed=0
while read -r expected path; do
  if own_file "$path"; then got=writes; else got=refuses; fi
  if [ "$got" = "$expected" ]; then echo "ok: $got $path"; else echo "FAIL: $got $path"; failed=1; fi
done <<LIST
writes $work/game/data/new.wav
writes $work/game/zantri
refuses $work/game/data/linked/new.wav
refuses $work/game/data/file_link
refuses $work/game/data/../../../$(basename "$outside")/file
refuses $outside/file
refuses $work/missing_folder/new.wav
LIST
exit "$failed"
