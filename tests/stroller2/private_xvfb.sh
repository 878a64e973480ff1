# Sourced by the window tests: a work directory and a virtual X server of
# the test's own, both gone when the test ends, with DISPLAY pointing at it.
# A program the test starts in the background goes in $ppid to be stopped
# with them. Exit 77 (skipped) when there is no Xvfb.
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed"; exit 77; }

work=$(mktemp -d)
xpid=
ppid=
cleanup() {
    [ -n "$ppid" ] && kill "$ppid" 2>/dev/null
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# The server picks a free display number itself and writes it once it is
# ready, so that tests running side by side never share a display.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xpid=$!
tries=0
until [ -s "$work/display" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ] || ! kill -0 $xpid 2>/dev/null; then
        echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1
    fi
    sleep 0.1
done
export DISPLAY=:$(head -n 1 "$work/display")
