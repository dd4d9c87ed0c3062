// dvwad: WAD levels for the developer and the tests.
//   dvwad maps WAD              one line per map marker of the WAD
//   dvwad extract WAD MAP OUT   the map's ten lumps as a PWAD under "E1M1"
//   dvwad render WAD X Y ANGLE OUT.pcx [--half] [--install DIR]
//                               one frame of the level from (X, Y) facing
//                               ANGLE (256ths of a turn, 0 = north,
//                               64 = east: the game's viewer facing)
//   dvwad textures WAD DIR      the WAD's wall textures and flats written
//                               into the installation DIR's "TEXTURES"
//                               in its 3D view's palette
#include <cstdio>
#include <string>
#include <vector>

#include "levelmaker/wad.h"

int render_command(int argc, char** argv);
int textures_command(int argc, char** argv);

namespace {
int usage() {
  std::fprintf(stderr,
               "usage: dvwad maps WAD\n       dvwad extract WAD MAP OUT\n"
               "       dvwad render WAD X Y ANGLE OUT.pcx [--half] [--install DIR]\n"
               "       dvwad textures WAD DIR\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string cmd = argv[1];
  std::string why;
  if (cmd == "maps" && argc == 3) {
    std::vector<wad::DirEntry> dir;
    if (!wad::read_wad_directory(argv[2], dir, &why)) {
      std::fprintf(stderr, "dvwad: %s: %s\n", argv[2], why.c_str());
      return 1;
    }
    for (const std::string& m : wad::map_names(dir)) std::printf("%s\n", m.c_str());
    return 0;
  }
  if (cmd == "render") {
    const int rc = render_command(argc, argv);
    return rc == 2 ? usage() : rc;
  }
  if (cmd == "textures") {
    const int rc = textures_command(argc, argv);
    return rc == 2 ? usage() : rc;
  }
  if (cmd != "extract" || argc != 5) return usage();
  std::vector<uint8_t> out;
  if (!wad::extract_map_file(argv[2], argv[3], out, &why)) {
    std::fprintf(stderr, "dvwad: %s: %s\n", argv[2], why.c_str());
    return 1;
  }
  if (!wad::write_file(argv[4], out)) {
    std::fprintf(stderr, "dvwad: cannot write %s\n", argv[4]);
    return 1;
  }
  return 0;
}
