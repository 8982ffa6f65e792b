#!/bin/sh
# Runs a build tool of a sanitizer build with the leak checker off, keeping
# every other sanitizer option that is set.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" exec "$@"
