# Sourced by scripts/install-deps: waits while another program installs or
# updates packages. A fresh machine often runs its own updates for minutes
# after it boots, and apt refuses to start meanwhile ("Could not get lock").
#
#   wait_for_package_manager [LOCK_FILE...]   (default: the locks of dpkg and apt)
#
# Says once which program holds a lock and that it waits, then every minute
# that it still does, and returns once none is held. A lock is held while a
# process keeps it (the system lists every lock in /proc/locks); where that
# list cannot be read, nothing is waited for here, and apt's own wait for its
# lock (DPkg::Lock::Timeout) still stands.

package_manager_locks=(
  /var/lib/dpkg/lock-frontend
  /var/lib/dpkg/lock
  /var/lib/apt/lists/lock
  /var/cache/apt/archives/lock
)

# lock_holder FILE: true while a process holds a lock on FILE; prints that
# process as "PID (NAME)", or "a process" where it is not known.
lock_holder() {
  local file="$1" where pid
  [ -e "$file" ] && [ -r /proc/locks ] || return 1
  # /proc/locks names a file by its device (major:minor in hexadecimal) and inode.
  where="$(stat -L -c '%Hd %Ld %i' "$file" 2>/dev/null)" || return 1
  # shellcheck disable=SC2086
  where="$(printf '%02x:%02x:%s' $where)"
  # A waiting request ("->" before its kind) holds nothing.
  pid="$(awk -v where="$where" '$2 != "->" && $6 == where { print $5; exit }' /proc/locks)"
  [ -n "$pid" ] || return 1
  if [ "$pid" -gt 0 ] 2>/dev/null && [ -r "/proc/$pid/comm" ]; then
    echo "$pid ($(cat "/proc/$pid/comm"))"
  else
    echo "a process"
  fi
}

wait_for_package_manager() {
  local locks=("$@") lock holder start=$SECONDS waited told=-1
  [ ${#locks[@]} -gt 0 ] || locks=("${package_manager_locks[@]}")
  while :; do
    holder=""
    for lock in "${locks[@]}"; do
      holder="$(lock_holder "$lock")" && break
      holder=""
    done
    [ -n "$holder" ] || break
    # The time that passed: a look at the locks takes time of its own on a
    # busy machine, so the turns of this loop are no clock.
    waited=$((SECONDS - start))
    if [ "$told" -lt 0 ]; then
      echo "install-deps: the package manager is busy: $holder holds $lock; waiting until it is done..." >&2
      told=$waited
    elif [ $((waited - told)) -ge 60 ]; then
      echo "install-deps: still waiting for $holder ($lock), ${waited}s so far" >&2
      told=$waited
    fi
    sleep 1
  done
  [ "$told" -lt 0 ] || echo "install-deps: the package manager is free; going on" >&2
  return 0
}
