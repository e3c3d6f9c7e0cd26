#!/usr/bin/env bash
# The main job: installs what is missing, builds, writes a fresh example node
# into a temporary directory and runs tulmex on it with every job switch,
# then shows the log and where the changed areas are.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
scripts/setup.sh
cmake -S . -B build -G Ninja
cmake --build build --target tulmex make_example_node

demo=$(mktemp -d "${TMPDIR:-/tmp}/tulm-demo-XXXXXX")
node="$demo/node"
build/examples/make_example_node "$node"
cd "$node"

echo
echo "== tulmex tulm2.cfg -m -c -f -r -k -d    (in $node)"
echo
status=0
"$repo/build/executor/tulmex" tulm2.cfg -m -c -f -r -k -d || status=$?
echo
echo "== tulmex ended with exit code $status; its log, $node/tulmex.log:"
echo
cat tulmex.log
echo "== The changed areas and files are in $node:"
echo "   mail/netmail (*.MSG): forwards and reject notices; adverts removed"
echo "   mail/personal (Squish): personal mail moved out of the echos"
echo "   mail/archive (Squish): copies of the letters to the moderator"
echo "   mail/fidochat, mail/os2prog (Squish): spam killed; mail/bad (*.MSG): cleaned out"
echo "   announce.txt: the text report of the announcements"
echo "   Run it again on a fresh node with: $repo/scripts/demo.sh"
