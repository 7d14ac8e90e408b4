#!/usr/bin/env bash
# Builds the browser build's libraries from Debian source packages into one prefix:
#
#   cmake/web/build-deps.sh SRC_DIR PREFIX
#
# SRC_DIR holds the downloaded .dsc files and tarballs (apt-get source --download-only).
# Every library is static, built with emcmake for wasm32; nothing is fetched here. The
# recipe's own text is part of the cache key (scripts/web), so an edit here rebuilds.
set -euo pipefail
src=$(realpath "$1")
prefix=$2
jobs=${JW_WEB_JOBS:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/jw-webdeps.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$prefix"
prefix=$(realpath "$prefix")

# Source package -> its one folder after unpacking (Debian patches applied).
unpack() {
  local dsc
  dsc=$(ls "$src"/"$1"_*.dsc | sort -V | tail -n 1)
  dpkg-source --no-check --no-copy -x "$dsc" "$work/$1" >/dev/null
  echo "$work/$1"
}

common=(
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix"
  -DCMAKE_PREFIX_PATH="$prefix"
  -DCMAKE_FIND_ROOT_PATH="$prefix"
  -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
  # Emscripten's built-in SDL 1 headers would otherwise come before SDL2's own.
  "-DCMAKE_C_FLAGS=-O2 -sUSE_SDL=0"
  "-DCMAKE_CXX_FLAGS=-O2 -sUSE_SDL=0"
)

cmake_build() {
  local name=$1 dir=$2
  shift 2
  echo "build-deps: $name" >&2
  emcmake cmake -S "$dir" -B "$work/build-$name" "${common[@]}" "$@" >"$work/$name.log" 2>&1 ||
    { tail -n 30 "$work/$name.log" >&2; exit 1; }
  cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 ||
    { tail -n 30 "$work/$name.log" >&2; exit 1; }
  cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 ||
    { tail -n 30 "$work/$name.log" >&2; exit 1; }
}

# SDL2: video through the browser canvas, audio through Web Audio, no threads.
sdl=$(unpack libsdl2)
cmake_build sdl2 "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
  -DSDL_THREADS=OFF

ft=$(unpack freetype)
cmake_build freetype "$ft" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

ttf=$(unpack libsdl2-ttf)
cmake_build sdl2_ttf "$ttf" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2"

# PNG through the bundled stb_image; the game loads nothing else.
img=$(unpack libsdl2-image)
cmake_build sdl2_image "$img" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
  -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_JPG_SAVE=OFF -DSDL2IMAGE_PNG_SAVE=OFF \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2"

# OGG through the bundled stb_vorbis, WAV built in; no other codec.
mix=$(unpack libsdl2-mixer)
cmake_build sdl2_mixer "$mix" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2"

# Bullet: collision and its math only (no dynamics, no extras, no demos).
bt=$(unpack bullet)
echo "build-deps: bullet" >&2
btb=$work/build-bullet
mkdir -p "$btb" "$prefix/include/bullet" "$prefix/lib"
for lib in LinearMath BulletCollision; do
  (cd "$bt/src" && find "$lib" -name '*.cpp' ! -path '*/TaskScheduler/*') >"$btb/$lib.list"
  objs=()
  while read -r f; do
    o=$btb/$lib/${f%.cpp}.o
    mkdir -p "$(dirname "$o")"
    objs+=("$o")
    echo "em++ -O2 -c -I$bt/src -DBT_NO_PROFILE $bt/src/$f -o $o"
  done <"$btb/$lib.list" >"$btb/$lib.cmds"
  xargs -P "$jobs" -I{} sh -c '{}' <"$btb/$lib.cmds" ||
    { echo "build-deps: bullet $lib failed" >&2; exit 1; }
  rm -f "$prefix/lib/lib$lib.a"
  emar rcs "$prefix/lib/lib$lib.a" "${objs[@]}"
done
(cd "$bt/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)

# SQLite: the amalgamation comes from its own configure, made with the host's compiler.
sq=$(unpack sqlite3)
echo "build-deps: sqlite" >&2
(cd "$sq" && ./configure --disable-tcl >"$work/sqlite.log" 2>&1 && make sqlite3.c >>"$work/sqlite.log" 2>&1) ||
  { tail -n 30 "$work/sqlite.log" >&2; exit 1; }
emcc -O2 -c "$sq/sqlite3.c" -o "$work/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
  -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DQS=0
rm -f "$prefix/lib/libsqlite3.a"
emar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
cp "$sq/sqlite3.h" "$prefix/include/"

echo "build-deps: done in $prefix" >&2
