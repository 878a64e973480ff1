#!/bin/sh
# Runs the browser test with node, or reports it skipped without node.
command -v node >/dev/null 2>&1 || { echo "skipped: no node"; exit 77; }
exec node "$(dirname "$0")/page_test.mjs" "$@"
