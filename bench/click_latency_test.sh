#!/usr/bin/env bash
# The click-to-sound benchmark's reckoning (bench/click_latency.awk) fails on
# every run that measured nothing, and passes a run whose every click brought
# its sound. Each case is a log of clicks and the game's sound onsets.
set -u
awk_file="$(dirname "$0")/click_latency.awk"
failed=0
onset() { echo "sound onset at $1 ms, frame ${2:-0} of a 1024-frame block at 44100 Hz"; }
click() { echo "click at $1"; }

# check NAME EXPECTED(pass|fail) WORDS: runs the reckoning on the case's log
# (standard input); a case must say WORDS.
check() {
  local name="$1" expected="$2" words="$3" out status
  out="$(awk -f "$awk_file")"
  status=$?
  if [ "$expected" = pass ] && [ "$status" -ne 0 ]; then
    echo "FAIL: $name: refused: $out"
    failed=1
  elif [ "$expected" = fail ] && [ "$status" -eq 0 ]; then
    echo "FAIL: $name: passed: $out"
    failed=1
  elif ! grep -qF "$words" <<<"$out"; then
    echo "FAIL: $name: says \"$out\", not \"$words\""
    failed=1
  else
    echo "ok: $name: $(head -1 <<<"$out")"
  fi
}

# Controls.
check "every click with its sound" pass "median 10.0 ms, best 5.0 ms, worst 30.0 ms over 3 clicks" < <({ click 1000; onset 1010; click 2000; onset 2020 441; click 3000; onset 3005; })
# A sound that stops and starts again within a block's silence: one click.
check "a sound with a silent block in it" pass "median 8.0 ms, best 8.0 ms, worst 10.0 ms over 2 clicks" < <({ click 1000; onset 1010; onset 1300; click 2000; onset 2008; })

# Planted faults.
check "a click in the middle without a sound" fail "click 2 of 3 brought no sound" < <({ click 1000; onset 1010; click 2000; click 3000; onset 3010; })
check "the last click without a sound" fail "click 2 of 2 brought no sound" < <({ click 1000; onset 1010; click 2000; })
check "no click with a sound" fail "click 1 2 of 2 brought no sound" < <({ click 1000; click 2000; })
check "sound before the first click (music that plays)" fail "a sound began 500.0 ms before the first click" < <({ onset 500; click 1000; click 2000; })
check "no click made" fail "no click was made" < <({ onset 500; onset 800; })
check "nothing at all" fail "no click was made" </dev/null

exit "$failed"
