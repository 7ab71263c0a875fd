#!/bin/sh
# Benchmarks kesto.jar: indexing rate, query latency over the socket protocol, restart time.
# Usage: bench/engine/run.sh [path/to/kesto.jar]   (default: build/bin/kesto.jar)
# Needs about 200 MB in $TMPDIR for the generated corpus and its index; removed afterwards.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
jar=$(realpath "${1:-$root/build/bin/kesto.jar}")
work=$(mktemp -d "${TMPDIR:-/tmp}/kesto-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
# The corpus writers and the protocol client are shared with the tests.
javac --release 17 -encoding UTF-8 -nowarn -d "$work/classes" -cp "$jar" \
    "$here"/*.java "$root"/tests/engine/tollivar/kesto/*.java
java -Djava.awt.headless=true "-Dpdfbox.fontcache=$work" -cp "$work/classes:$jar" \
    tollivar.kesto.KestoBench "$jar" "$work"
