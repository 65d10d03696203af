#!/bin/sh
# Runs a command on an X server of its own (Xvfb), then stops the server:
# the tests that need a real display and the start-up benchmark. The server
# picks a free display number itself and reports it (-displayfd), so runs
# started together never share one; xvfb-run -a (and a search for a free
# lock file) picks the number before starting its server, and two runs
# started at the same moment can both pick it. The server does not reset when
# its last client leaves: a program connecting while it resets (one test
# program started after another) was refused.
set -eu
geometry=${OWN_DISPLAY_SCREEN:-1280x1024x24}
dir=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$dir"' EXIT INT TERM
Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp -noreset 3>"$dir/display" >"$dir/log" 2>&1 &
server=$!
tries=0
while [ ! -s "$dir/display" ]; do
    if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 200 ]; then
        echo "Xvfb did not start:" >&2
        cat "$dir/log" >&2
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.05
done
DISPLAY=:$(head -n 1 "$dir/display")
export DISPLAY
"$@"
