#!/usr/bin/env bash
# Renders every icon file of the application from veltrano-ai.svg. The
# results are committed; the build never runs this. Re-run it after editing
# the artwork and commit the changed files together with the SVG.
#
# Needs: rsvg-convert (librsvg2-bin), png2icns (icnsutils), convert (imagemagick).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source_svg="${here}/veltrano-ai.svg"
# The hicolor file name is the application identifier (VELTRANO_IDENTIFIER).
app_id="ai.veltrano.app"

missing=()
for tool in rsvg-convert png2icns convert; do
  command -v "${tool}" >/dev/null 2>&1 || missing+=("${tool}")
done
if ((${#missing[@]})); then
  echo "generate.sh: missing ${missing[*]}; apt-get install librsvg2-bin icnsutils imagemagick" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT

# Every size is drawn from the vector source rather than scaled from a large
# bitmap, so the small sizes stay sharp.
render() {  # render <size> <output>
  rsvg-convert --width "$1" --height "$1" --keep-aspect-ratio --format png \
    --output "$2" "${source_svg}"
}

for size in 16 32 48 64 128 256 512 1024; do
  render "${size}" "${work}/${size}.png"
done

# The bundle files.
cp "${work}/32.png" "${here}/32x32.png"
cp "${work}/128.png" "${here}/128x128.png"
cp "${work}/256.png" "${here}/128x128@2x.png"
png2icns "${work}/icon.icns" "${work}/16.png" "${work}/32.png" "${work}/48.png" \
  "${work}/128.png" "${work}/256.png" "${work}/512.png" "${work}/1024.png" >/dev/null
cp "${work}/icon.icns" "${here}/icon.icns"
# One entry per input image, each with its 8-bit alpha channel.
convert "${work}/16.png" "${work}/32.png" "${work}/48.png" "${work}/256.png" "${work}/icon.ico"
cp "${work}/icon.ico" "${here}/icon.ico"

# The Linux hicolor theme: hicolor/<N>x<N>/apps/<identifier>.png.
for size in 16 32 48 64 128 256 512; do
  dir="${here}/hicolor/${size}x${size}/apps"
  mkdir -p "${dir}"
  cp "${work}/${size}.png" "${dir}/${app_id}.png"
done
mkdir -p "${here}/hicolor/scalable/apps"
cp "${source_svg}" "${here}/hicolor/scalable/apps/${app_id}.svg"

echo "generate.sh: icon files written to ${here}"
