#!/usr/bin/env bash
# Fails when a tracked C++ source differs from what the root .clang-format
# makes of it, and names the files; `clang-format -i FILE` mends one.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=0
while IFS= read -r f; do
  if ! clang-format --style=file "$f" | cmp -s - "$f"; then
    echo "not formatted: $f" >&2
    bad=1
  fi
done < <(git ls-files '*.cpp' '*.h')
exit "$bad"
