#!/bin/sh
# The demo's window under a virtual X server: the first scene, in the sheet's
# palette loaded after the picture, with the walker sent as a 24-row band,
# must fill the 960x720 window exactly as the picture scaled to 4:3; resized
# wide or tall, the window must still show the whole picture, between black
# bars.
# Exit 77 (skipped) when there is no Xvfb.
prog=$1
res=$2
. "$(dirname "$0")/private_xvfb.sh"
for tool in xdotool xwd; do
    command -v $tool >/dev/null 2>&1 || { echo "missing $tool"; exit 1; }
done

"$prog" show "$res" 0 5 100 10 >"$work/out" 2>"$work/err" &
ppid=$!
tries=0
until grep -q shown "$work/out" 2>/dev/null; do
    tries=$((tries + 1))
    if [ $tries -gt 200 ] || ! kill -0 $ppid 2>/dev/null; then
        echo "the window did not come up"; cat "$work/err"; exit 1
    fi
    sleep 0.1
done
wid=$(xdotool search --name '^STROLLER2$' | head -n 1)
[ -n "$wid" ] || { echo "no window titled STROLLER2"; exit 1; }

# Shoots the window until it matches or the tries run out: drawing reaches
# the X server a moment after the program has presented.
check() {
    tries=0
    while :; do
        xwd -id "$wid" -silent >"$work/shot.xwd" &&
            "$prog" compare "$res" 0 "$work/shot.xwd" "$@" && return 0
        tries=$((tries + 1))
        [ $tries -ge 20 ] && return 1
        sleep 0.2
    done
}

check 960 720 5 100 10 || { echo "the 960x720 window does not show the picture"; exit 1; }
xdotool windowsize "$wid" 1000 500
check 1000 500 5 100 10 || { echo "the resized window does not show the whole picture"; exit 1; }
xdotool windowsize "$wid" 500 700
check 500 700 5 100 10 || { echo "the tall window does not show the whole picture"; exit 1; }
exit 0
