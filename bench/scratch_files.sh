# Sourced by the bench scripts that write files of their own beside the
# build's (a scratch copy of the game): $work names their scratch folder.

# own_file PATH: true when PATH may be written: it is no link, and the folder
# it lies in is, all links followed, inside $work. A file reached through a
# link into the build's data tree is never written.
own_file() {
  local folder
  folder="$(realpath -e "$(dirname "$1")" 2>/dev/null)" || return 1
  [ ! -L "$1" ] && case "$folder/" in "$(realpath -e "$work")"/*) return 0 ;; esac
  return 1
}
