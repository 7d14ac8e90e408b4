#!/bin/sh
# Installs the build into a scratch prefix and checks what a desktop needs: the program in
# bin/, its content, a valid desktop entry and the icon in share/, and a program that starts
# from there (and from the prefix moved elsewhere) without being told where its content is.
#
#   install-test.sh CMAKE BUILD_DIR [DESKTOP_FILE_VALIDATE]
set -u
cmake=$1 build=$2 validate=${3:-}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/jw-install.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
failed=0
fail() {
  echo "install-test: FAIL: $*" >&2
  failed=1
}

"$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; echo "install-test: FAIL: cmake --install" >&2; exit 1; }

for f in bin/jetwash share/jetwash/assets/Scenes/Start.scene.json \
  share/jetwash/assets/Scenes/Main.scene.json share/applications/jetwash.desktop \
  share/icons/hicolor/256x256/apps/jetwash.png share/icons/hicolor/128x128/apps/jetwash.png \
  share/icons/hicolor/48x48/apps/jetwash.png share/icons/hicolor/scalable/apps/jetwash.svg; do
  [ -s "$prefix/$f" ] || fail "nothing installed at $f"
done
[ -x "$prefix/bin/jetwash" ] || fail "bin/jetwash is not executable"

entry=$prefix/share/applications/jetwash.desktop
if [ -n "$validate" ]; then
  "$validate" "$entry" || fail "desktop-file-validate refuses $entry"
else
  echo "install-test: desktop-file-validate not found (package desktop-file-utils); entry not validated" >&2
fi
grep -qx 'Exec=jetwash' "$entry" || fail "the entry does not start jetwash"
grep -qx 'Icon=jetwash' "$entry" || fail "the entry does not name the jetwash icon"

# Runs the installed program headless for three seconds of game time (the health screen
# hands over to the menus after two) with none of the build's hints in the environment.
run() {
  bin=$1 name=$2
  data=$scratch/data-$name
  env -u JETWASH_ASSETS -u JETWASH_DATA_DIR HOME="$scratch/home-$name" \
    "$bin" --headless --seconds 3 --data-dir "$data" --trace "$scratch/$name.jsonl" \
    >"$scratch/$name.out" 2>&1
  status=$?
  if [ $status -ne 0 ]; then
    cat "$scratch/$name.out" >&2
    fail "the $name program exited with $status"
    return
  fi
  grep scene_loaded "$scratch/$name.jsonl" | grep -q '"Start"' ||
    fail "the $name program did not reach the menus"
  [ -s "$data/jetwash.log" ] || fail "the $name program wrote no log"
}

run "$prefix/bin/jetwash" installed
env -u JETWASH_ASSETS "$prefix/bin/jetwash" --help >"$scratch/help.out" 2>&1
grep -qF "$prefix/share/jetwash/assets" "$scratch/help.out" ||
  fail "--help does not name the installed content folder"

mv "$prefix" "$scratch/moved"
run "$scratch/moved/bin/jetwash" moved

[ $failed -eq 0 ] && echo "install-test: ok"
exit $failed
