#!/bin/sh
# stroller2 started with no window system in its environment (env -i: no
# DISPLAY, no WAYLAND_DISPLAY, no SDL_VIDEODRIVER, no XDG_RUNTIME_DIR, as a
# login on a console or a cron job has it): the window library is not
# started at all, so nothing of it reaches standard error, and the dialogue
# runs in the terminal. Standard input is empty, so the dialogue's first
# read ends the program with status 1.
prog=$1
res=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$res" || exit 1
env -i "$prog" </dev/null >"$work/out" 2>"$work/err"
status=$?
fail=0
if ! grep -q "Type number for input device:" "$work/out"; then
    echo "the dialogue was not drawn"; fail=1
fi
if [ $status -ne 1 ]; then
    echo "exit status $status, not 1 (standard input ended)"; fail=1
fi
if [ -s "$work/err" ]; then
    echo "standard error is not empty:"; cat "$work/err"; fail=1
fi
exit $fail
