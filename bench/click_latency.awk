# The click-to-sound latencies of bench/click_to_sound.sh, from its clicks
# and the game's sound onsets, sorted by time:
#   click at MS                     (zantri_click_probe)
#   sound onset at MS ms, frame F of a N-frame block at R Hz   (the game)
# Each click is matched with the first onset after it and before the next
# click. Prints the median, best and worst latency; fails (status 1) when a
# click brought no sound, when there was no click, and when a sound began
# before the first click (the silence the clicks need was broken: what
# follows a click may then be no sound of its own).
/^click at / { clicks[++nc] = $3 }
/^sound onset at / {
  ms = $4; frame = $7; rate = $(NF - 1)
  onsets[++no] = ms + 1000 * frame / rate; block[no] = 1000 * $10 / rate
}
END {
  if (nc == 0) { print "no click was made"; exit 1 }
  if (no > 0 && onsets[1] < clicks[1]) { printf "a sound began %.1f ms before the first click\n", clicks[1] - onsets[1]; exit 1 }
  j = 1; n = 0; silent = ""
  for (i = 1; i <= nc; ++i) {
    while (j <= no && onsets[j] < clicks[i]) ++j
    if (j > no || (i < nc && onsets[j] > clicks[i + 1])) { silent = silent " " i; continue }
    lat[++n] = onsets[j] - clicks[i]; blockMs = block[j]; ++j
  }
  if (silent != "") { printf "click%s of %d brought no sound\n", silent, nc; exit 1 }
  for (a = 1; a <= n; ++a) for (b = a + 1; b <= n; ++b) if (lat[b] < lat[a]) { t = lat[a]; lat[a] = lat[b]; lat[b] = t }
  line = ""
  for (a = 1; a <= n; ++a) line = line sprintf(" %.0f", lat[a])
  printf "click to sound: median %.1f ms, best %.1f ms, worst %.1f ms over %d clicks, each with its sound; device block %.1f ms\n",
         lat[int((n + 1) / 2)], lat[1], lat[n], n, blockMs
  print "  each, sorted (ms):" line
}
