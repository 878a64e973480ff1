#!/bin/sh
# Runs a file of browser tests with node, or reports it skipped without node:
#   page_test.sh SCRIPT [SITE_DIR]
command -v node >/dev/null 2>&1 || { echo "skipped: no node"; exit 77; }
script="$1"
shift
exec node "$script" "$@"
