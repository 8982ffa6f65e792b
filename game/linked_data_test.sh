#!/usr/bin/env bash
# Runs a test of the game on a copy of the program whose data folder is made
# of links into a copy of the data tree, as a build that shares another
# build's data has it (data/Vask, data/Audio and data/Region.dat links to the
# other build's), and fails unless the test passes and leaves every file of
# that copy as it was: a test that writes through the links into the data it
# was given is caught here, on a copy, not in a build's own tree.
#   linked_data_test.sh GAME TEST [ARGUMENTS...]   (TEST gets the copy's program first)
set -u
game="$(realpath "$1")"
shift
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
shared="$work/shared"
mkdir -p "$shared" "$work/game/data"
for piece in Vask Audio Region.dat; do
  if [ -e "$(dirname "$game")/data/$piece" ]; then
    cp -rL "$(dirname "$game")/data/$piece" "$shared/$piece" || exit 1
    ln -s "$shared/$piece" "$work/game/data/$piece"
  fi
done
cp "$game" "$work/game/$(basename "$game")"
# What the copy holds: every file with a digest of its bytes, every folder
# and every link.
inventory() { (cd "$shared" && find . -printf '%y %p\n' | LC_ALL=C sort && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r md5sum); }
inventory >"$work/before"
"$@" "$work/game/$(basename "$game")"
status=$?
inventory >"$work/after"
if ! cmp -s "$work/before" "$work/after"; then
  echo "FAIL: the test changed the data it was given through links (- before, + after):" >&2
  diff "$work/before" "$work/after" | grep '^[<>]' | sed 's/^</-/; s/^>/+/' | head -20 >&2
  exit 1
fi
[ "$status" -eq 0 ] || echo "FAIL: the test failed (status $status); the data it was given is unchanged" >&2
exit "$status"
