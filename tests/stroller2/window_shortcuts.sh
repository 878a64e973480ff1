#!/bin/sh
# The window's own keys on a real window under a virtual X server, through
# the probe (it reports what the demo's keyboard buffer and mouse driver get,
# and the window's state): Alt+Enter switches to the full screen and back
# with the window's size restored; Ctrl+F5 saves the picture through the DAC
# under the next free name, beside an earlier file it leaves alone; Ctrl+F10
# lets go of the mouse (motion and clicks then stay out of the driver) and
# takes it back, the title saying so; Ctrl+F11 and Ctrl+F12 step the pace
# within its range; and none of these keys reaches the keyboard buffer,
# while ordinary keys, the plain F keys and Enter among them, do.
# Exit 77 (skipped) when there is no Xvfb.
probe=$1
. "$(dirname "$0")/private_xvfb.sh"
for tool in xdotool xwininfo; do
    command -v $tool >/dev/null 2>&1 || { echo "missing $tool"; exit 1; }
done

# Screenshots land in the current directory; one name is taken already.
shots="$work/shots"
mkdir "$shots" && cd "$shots" || exit 1
shots=$(pwd -P)
printf 'an earlier picture' >stroller2-000.png

out="$work/out"
"$probe" run mouse >"$out" 2>"$work/err" &
ppid=$!

fail() {
    echo "$1"
    echo "--- the probe said:"; cat "$out"
    echo "--- on standard error:"; cat "$work/err"
    exit 1
}

# Lines the probe printed since the latest mark.
since=0
mark() { since=$(wc -l <"$out"); }
lines() { tail -n +$((since + 1)) "$out"; }
# Waits for a line, exactly as given, since the latest mark.
wait_for() {
    tries=0
    until lines | grep -qxF "$1"; do
        tries=$((tries + 1))
        [ $tries -gt 150 ] && fail "the probe never said \"$1\""
        kill -0 $ppid 2>/dev/null || fail "the probe ended before saying \"$1\""
        sleep 0.1
    done
}
geometry() {
    xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print w "x" h "+" x "+" y}'
}

wait_for ready
wid=$(xdotool search --name '^STROLLER2' | head -n 1)
[ -n "$wid" ] || fail "no window titled STROLLER2"
xdotool windowfocus --sync "$wid"

# Steering with the mouse, the window holds the pointer and says how to let go.
wait_for "held 1"
wait_for "title STROLLER2 - Ctrl+F10 releases the mouse"
[ "$(xdotool getwindowname "$wid")" = "STROLLER2 - Ctrl+F10 releases the mouse" ] ||
    fail "the window's title is \"$(xdotool getwindowname "$wid")\""

# Alt+Enter: full screen and back. Without a window manager the X server may
# leave the window's size alone; with one it fills the screen. Either way it
# must come back to the size it had.
before=$(geometry)
mark
xdotool key alt+Return
wait_for "fullscreen 1"
during=$(geometry)
[ "$during" = "$before" ] || [ "$during" = "1280x1024+0+0" ] ||
    fail "in full screen the window is $during"
mark
xdotool key alt+Return
wait_for "fullscreen 0"
tries=0
until [ "$(geometry)" = "$before" ]; do
    tries=$((tries + 1))
    [ $tries -gt 50 ] && fail "the window came back as $(geometry), not $before"
    sleep 0.1
done

# Alt+Enter held long enough for the key to repeat, Alt let go first: one
# switch, and no Enter (which would end the demo) in the keyboard buffer.
mark
xdotool keydown alt Return
wait_for "fullscreen 1"
xdotool keyup alt
sleep 1.5
xdotool keyup Return key b
wait_for "scankey 48"
lines | grep -qx 'fullscreen 0' && fail "a held Alt+Enter switched more than once"
lines | grep -qx 'scankey 28' && fail "a held Alt+Enter put Enter into the keyboard buffer"
mark
xdotool key alt+Return
wait_for "fullscreen 0"

# Ctrl+F5: the picture through the DAC, under the next free name.
mark
xdotool key ctrl+F5
wait_for "title STROLLER2 - saved stroller2-001.png"
[ "$(cat stroller2-000.png)" = "an earlier picture" ] || fail "stroller2-000.png was overwritten"
"$probe" check stroller2-001.png || fail "stroller2-001.png does not show the picture"

# Ctrl+F10 lets go of the pointer: the plain title comes back (once the
# notice of the screenshot is over), and the pointer's motion and clicks stay
# out of the driver. The key after them comes through the same queue, so by
# the time it is reported they have been dealt with.
mark
xdotool key ctrl+F10
wait_for "held 0"
wait_for "title STROLLER2"
[ "$(xdotool getwindowname "$wid")" = "STROLLER2" ] ||
    fail "with the mouse let go the title is \"$(xdotool getwindowname "$wid")\""
mark
xdotool mousemove --window "$wid" 100 100 mousedown 1 mousemove_relative 10 10 key a
wait_for "scankey 30"
xdotool mouseup 1
lines | grep -q '^motion' && fail "motion reached the driver while the mouse was let go"
lines | grep -qx 'buttons 1' && fail "a click reached the driver while the mouse was let go"

# Ctrl+F10 again takes the pointer back: motion and buttons reach the driver.
mark
xdotool key ctrl+F10
wait_for "held 1"
wait_for "title STROLLER2 - Ctrl+F10 releases the mouse"
xdotool mousemove_relative 10 5
tries=0
until lines | grep -q '^motion'; do
    tries=$((tries + 1))
    [ $tries -gt 50 ] && fail "no motion reached the driver once the mouse was taken back"
    sleep 0.1
done
xdotool mousedown 1
wait_for "buttons 1"
xdotool mouseup 1
wait_for "buttons 0"

# Ctrl+F11 slower, Ctrl+F12 faster, a step at a time from 1 microsecond a
# count, stopping at 4 and at 0.25.
mark
xdotool key ctrl+F11 ctrl+F11 ctrl+F11
wait_for "pace 4"
xdotool key ctrl+F12 ctrl+F12 ctrl+F12 ctrl+F12 ctrl+F12 ctrl+F12
wait_for "pace 0.25"
wait_for "title STROLLER2 - pause 0.25 us per count"
paces=$(lines | grep '^pace' | tr '\n' ' ')
[ "$paces" = "pace 2 pace 4 pace 2 pace 1 pace 0.5 pace 0.25 " ] || fail "the pace went $paces"

# Ordinary keys all come through, the F keys and Enter without Ctrl or Alt
# too; no shortcut above put anything into the keyboard buffer.
xdotool key F5 F10 F11 F12 Return b
since=0
wait_for "scankey 48"
keys=$(lines | grep '^scankey' | tr '\n' ' ')
[ "$keys" = "scankey 48 scankey 30 scankey 63 scankey 68 scankey 133 scankey 134 scankey 28 scankey 48 " ] ||
    fail "the keyboard buffer gave $keys"

# Esc ends the probe; the saved file's path is on standard error.
xdotool key Escape
tries=0
while kill -0 $ppid 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -gt 100 ] && fail "the probe did not end on Esc"
    sleep 0.1
done
wait $ppid || fail "the probe failed"
ppid=
grep -qxF "stroller2: screenshot saved as $shots/stroller2-001.png" "$work/err" ||
    fail "standard error does not name the saved file"

# Steering with the keyboard, the window never holds the pointer: the title
# stays plain and Ctrl+F10 has nothing to let go of.
"$probe" run >"$out" 2>"$work/err" &
ppid=$!
since=0
wait_for ready
wid=$(xdotool search --name '^STROLLER2$' | head -n 1)
[ -n "$wid" ] || fail "no window titled STROLLER2 with the keyboard chosen"
xdotool windowfocus --sync "$wid"
xdotool key ctrl+F10 b
wait_for "scankey 48"
lines | grep -qx 'held 1' && fail "the window took the pointer with the keyboard chosen"
[ "$(xdotool getwindowname "$wid")" = "STROLLER2" ] ||
    fail "with the keyboard chosen the title is \"$(xdotool getwindowname "$wid")\""
xdotool key Escape
wait $ppid || fail "the probe failed"
ppid=
exit 0
