#!/usr/bin/env bash
# make-deb.sh [BUILD_DIR] — builds the Debian package quillibrant_VERSION_ARCH.deb.
#
# Builds the game and the level tools in BUILD_DIR (default build-deb/, a Release build
# made on first use), lays them out as Debian installs them, and packs them:
#   /usr/games/quillibrant                       the game (it finds its data below)
#   /usr/share/games/quillibrant/assets/         sprites, font, sounds, music, levels
#   /usr/bin/quillibrant-{sim,solve,check,preview}   the level tools
#   /usr/share/applications/quillibrant.desktop  the menu entry
#   /usr/share/icons/hicolor/{64x64,256x256}/apps/quillibrant.png
#   /usr/share/metainfo/io.github.quillibrant.Quillibrant.metainfo.xml
#   /usr/share/man/man6/quillibrant.6.gz, /usr/share/doc/quillibrant/{copyright,changelog.gz}
#   /usr/share/lintian/overrides/quillibrant     the statically linked simulator, said to be meant
# Depends comes from dpkg-shlibdeps. The package lands in BUILD_DIR; its path is the
# last line printed. Needs dpkg-dev and imagemagick (tools/test-packages.txt).
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${1:-$src/build-deb}")

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILL_BUILD_TESTS=OFF >/dev/null
fi
tools=(quillibrant-sim quillibrant-solve quillibrant-check quillibrant-preview)
cmake --build "$build" -j"$(nproc)" --target quillibrant "${tools[@]}" >&2

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
metainfo=io.github.quillibrant.Quillibrant.metainfo.xml
if ! grep -q "<release version=\"$version\"" "$src/packaging/$metainfo"; then
  echo "make-deb.sh: packaging/$metainfo has no <release> for version $version" >&2
  exit 1
fi
if ! head -1 "$src/packaging/changelog" | grep -q "^quillibrant ($version)"; then
  echo "make-deb.sh: packaging/changelog:1: the newest entry is not version $version" >&2
  exit 1
fi

work="$build/deb"
root="$work/root"
rm -rf "$work"
mkdir -p "$root/DEBIAN" "$root/usr/games" "$root/usr/bin" "$root/usr/share/games/quillibrant/assets" \
         "$root/usr/share/applications" "$root/usr/share/metainfo" "$root/usr/share/man/man6" \
         "$root/usr/share/doc/quillibrant" \
         "$root/usr/share/icons/hicolor/64x64/apps" "$root/usr/share/icons/hicolor/256x256/apps"

# Programs, stripped as Debian ships them.
strip_into() { strip --strip-unneeded --remove-section=.comment --remove-section=.note -o "$2" "$1"; chmod 0755 "$2"; }
strip_into "$build/quillibrant" "$root/usr/games/quillibrant"
for t in "${tools[@]}"; do strip_into "$build/$t" "$root/usr/bin/$t"; done

# Data, menu entry, icons, metadata, documentation.
for f in "$src"/assets/*; do
  [ "$(basename "$f")" = icon.png ] || install -m 0644 "$f" "$root/usr/share/games/quillibrant/assets/"
done
sed 's|@LAUNCHER@|/usr/games/quillibrant|' "$src/packaging/quillibrant.desktop.in" > "$root/usr/share/applications/quillibrant.desktop"
install -m 0644 "$src/assets/icon.png" "$root/usr/share/icons/hicolor/64x64/apps/quillibrant.png"
# The 64 x 64 pixel-art icon, each pixel made 4 x 4: crisp at 256, as drawn.
convert "$src/assets/icon.png" -filter point -resize 256x256 -strip \
        "$root/usr/share/icons/hicolor/256x256/apps/quillibrant.png"
install -m 0644 "$src/packaging/$metainfo" "$root/usr/share/metainfo/$metainfo"
gzip -9n < "$src/packaging/quillibrant.6" > "$root/usr/share/man/man6/quillibrant.6.gz"
install -m 0644 "$src/packaging/copyright" "$root/usr/share/doc/quillibrant/copyright"
# The simulator is linked statically on purpose (tools/sim/CMakeLists.txt says why); the
# override tells lintian so, and only when the binary is in fact static.
if ! readelf -d "$build/quillibrant-sim" 2>/dev/null | grep -q NEEDED; then
  mkdir -p "$root/usr/share/lintian/overrides"
  echo "quillibrant: statically-linked-binary [usr/bin/quillibrant-sim]" > "$root/usr/share/lintian/overrides/quillibrant"
fi
gzip -9n < "$src/packaging/changelog" > "$root/usr/share/doc/quillibrant/changelog.gz"

# The libraries the programs need, as Debian packages (dpkg-shlibdeps reads debian/control).
mkdir -p "$work/shlibs/debian"
printf 'Source: quillibrant\n\nPackage: quillibrant\nArchitecture: any\n' > "$work/shlibs/debian/control"
depends=$(cd "$work/shlibs" && dpkg-shlibdeps -O "$root/usr/games/quillibrant" "${tools[@]/#/$root/usr/bin/}" \
          | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "make-deb.sh: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

find "$root" -type d -exec chmod 0755 {} +
find "$root/usr/share" -type f -exec chmod 0644 {} +
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/md5sums"
cat > "$root/DEBIAN/control" <<CONTROL
Package: quillibrant
Version: $version
Architecture: $arch
Maintainer: Quillibrant developers <quillibrant@example.org>
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $depends
Section: games
Priority: optional
Description: puzzle platform game about a boy on his way to the Post Office
 Steer Vodiv, a boy who likes to be alone, through five one-screen rooms on
 his way to the Post Office, where a new computer waits for him. In every
 room a stranger talks to him when he comes near, a cat greets him once, and
 one object lets him deal with the stranger.
 .
 Keyboard or gamepad; a window of any size, or fullscreen. The level tools
 (simulator, solver, checker, previewer) come with it.
CONTROL

deb="$build/quillibrant_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >&2
echo "$deb"
