#!/bin/sh
# Makes the PCX pictures that the picture-loader tests decode: written by
# ImageMagick and by ffmpeg from source images made here, together with what
# those tools decode them to. Run from this folder; the outputs are committed.
#   im_WxH.pcx  ImageMagick, 8-bit colour-mapped; im_WxH.rgb its own decode
#   ff_WxH.pcx  ffmpeg, 8-bit grey (even bytes per line, pad byte);
#               ff_WxH.gray the grey levels fed to ffmpeg (= the indices)
set -eu
cd "$(dirname "$0")"

# A W x H source: bands of short runs, a noisy band (few runs) and long runs.
# Pixel values 0..199; one colour per value.
make_values() {  # W H -> bytes on stdout
  awk -v W="$1" -v H="$2" 'BEGIN {
    s = 12345
    for (y = 0; y < H; y++) for (x = 0; x < W; x++) {
      s = (s * 1103515245 + 12345) % 2147483648
      if (y < H / 3) v = int(x / 5) * 9 + y
      else if (y < 2 * H / 3) v = int(s / 65536) % 200
      else v = (x < W - 7) ? 150 : (x * 7) % 200
      printf "%c", v % 200
    } }'
}

for size in 37x23 64x40; do
  w=${size%x*}; h=${size#*x}
  # The values as a colour image: value v is the colour (v, 3v mod 256, 255 - v).
  { printf 'P6\n%d %d\n255\n' "$w" "$h"
    make_values "$w" "$h" | od -An -v -tu1 | awk '{ for (i = 1; i <= NF; i++) printf "%c%c%c", $i, ($i * 3) % 256, 255 - $i }'
  } > src.ppm
  convert src.ppm -type Palette PCX:"im_$size.pcx"
  convert "im_$size.pcx" -depth 8 rgb:"im_$size.rgb"
  rm -f src.ppm
done

for size in 37x23 1x1; do
  w=${size%x*}; h=${size#*x}
  make_values "$w" "$h" > "ff_$size.gray"
  ffmpeg -loglevel error -y -f rawvideo -pix_fmt gray -s "$size" -i "ff_$size.gray" -frames:v 1 -f image2 -c:v pcx "ff_$size.pcx"
done
