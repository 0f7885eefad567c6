#!/usr/bin/env bash
# Rebuilds the pictures under assets/ from tools/make_images.cpp:
# builds the image maker, runs it, and converts its PPM output to JPEG.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"

need=()
[ -f /usr/include/freetype2/ft2build.h ] || need+=(libfreetype-dev)
command -v cjpeg >/dev/null || need+=(libjpeg-turbo-progs)
[ -f /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf ] || need+=(fonts-dejavu-core)
command -v cmake >/dev/null || need+=(cmake)
command -v c++ >/dev/null || need+=(g++)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${need[@]}"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmake -S "$root/tools" -B "$work/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/build" -j "$(nproc)" >/dev/null
mkdir -p "$work/out"
"$work/build/make_images" "$work/out"

mkdir -p "$root/assets"
for name in panorama-2048 panorama-1024 banner-medium banner-low; do
  cjpeg -quality 90 -optimize -outfile "$root/assets/$name.jpg" "$work/out/$name.ppm"
done
cjpeg -quality 90 -optimize -progressive -outfile "$root/assets/help-panel.jpg" \
  "$work/out/help-panel.ppm"
cp "$work/out/icon-48.ppm" "$root/assets/icon-48.ppm"

ls -l "$root"/assets/*.jpg "$root/assets/icon-48.ppm"
