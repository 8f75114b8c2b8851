#!/bin/sh
# regenerate-golden: redraws the golden plots of tests/golden_test.cpp with the built program,
# after a deliberate change to what the plot draws.  Look at the new images before committing.
#   tests/regenerate-golden.sh [path/to/fir]     (default: build/fir)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
fir=${1:-$here/../build/fir}
golden=$here/data/golden
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$fir" --display=none --save-plots="$tmp" < "$golden/dialogue.txt" > "$tmp/transcript"
for i in 001 002 003 004; do
    test -f "$tmp/plot-$i.png" || { echo "regenerate-golden: $fir wrote no plot-$i.png" >&2; exit 1; }
done
test ! -e "$tmp/plot-005.png" || { echo "regenerate-golden: more plots than expected" >&2; exit 1; }
cp "$tmp"/plot-00[1-4].png "$golden/"
echo "regenerated: $(ls "$golden"/plot-*.png | tr '\n' ' ')"
