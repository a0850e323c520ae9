#!/usr/bin/env bash
# The style checks of CI over the folders kept clean: every file formatted as the checked-in
# .clang-format says, and the names of .clang-tidy (locals and parameters in PascalCase, fields
# with the F prefix). A folder joins the list once it is clean; `clang-format -i FILE` formats a
# file, and the naming check's message names the identifier and the style it should have.
# Usage: scripts/check_style.sh BUILD_TREE   (a configured tree: the naming check reads its
# compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/check_style.sh BUILD_TREE}
jobs=${JOBS:-$(nproc)}

folders=(
  app tools
  bench
  fuzz
  kvcontrols/editors/common kvcontrols/editors/combos kvcontrols/editors/edits
  kvcontrols/editors/inspector kvcontrols/editors/picker
  kvcontrols/grid
  platform/backends
  platform/capture
  platform/classes platform/db platform/media platform/shell
  platform/gdi
  platform/forms
  platform/richedit
  platform/rtl
  platform/user
  vcontrols/buttons vcontrols/combos vcontrols/common vcontrols/outlook vcontrols/panels
  vcontrols/statusbar vcontrols/text vcontrols/treeview
  vcontrols/imaging
  tests/app
  tests/endtoend
  tests/kvcontrols/common
  tests/platform/backends
  tests/platform/capture
  tests/kvcontrols/combos
  tests/kvcontrols/datasets
  tests/kvcontrols/edits
  tests/kvcontrols/grid
  tests/kvcontrols/inspector
  tests/kvcontrols/picker
  tests/kvcontrols/richedit
  tests/platform/classes tests/platform/db tests/platform/media tests/platform/shell
  tests/platform/forms
  tests/platform/gdi
  tests/platform/richedit
  tests/platform/rtl
  tests/platform/user
  tests/vcontrols/buttons tests/vcontrols/combos tests/vcontrols/common tests/vcontrols/outlook
  tests/vcontrols/panels tests/vcontrols/statusbar tests/vcontrols/text tests/vcontrols/treeview
  tests/vcontrols/imaging
)

mapfile -t sources < <(git ls-files -- "${folders[@]/%//*.cpp}" "${folders[@]/%//*.h}" "${folders[@]/%//*.c}")
echo "check_style: formatting of ${#sources[@]} files"
clang-format --dry-run -Werror "${sources[@]}"

# Every listed .cpp the tree compiles; a header is checked through the files that include it.
mapfile -t units < <(printf '%s\n' "${sources[@]}" | grep '\.cpp$' |
  while read -r file; do grep -qF "\"file\": \"$PWD/$file\"" "$build/compile_commands.json" && echo "$file"; done)
filter="^$PWD/($(IFS='|'; echo "${folders[*]}"))/"
echo "check_style: names in ${#units[@]} files"
printf '%s\n' "${units[@]}" |
  xargs -P "$jobs" -n 8 clang-tidy -p "$build" --quiet --header-filter="$filter" 2>/dev/null
echo "check_style: clean"
