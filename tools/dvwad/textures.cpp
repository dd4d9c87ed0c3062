// dvwad textures: a WAD's wall textures and flats written into an
// installation's "TEXTURES" folder as the game's texture pictures, in the
// palette the installation draws its 3D view under ("graphics/level.col",
// else "graphics/default.col"), so that the WAD's maps render with their own
// textures.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host/host.h"
#include "levelmaker/wad.h"
#include "levelmaker/wad_textures.h"

namespace fs = std::filesystem;

int textures_command(int argc, char** argv) {
  // dvwad textures WAD INSTALLDIR
  if (argc != 4) return 2;
  const std::string wad_path = argv[2], install = argv[3];
  std::vector<uint8_t> col;
  std::string col_path = install + "/graphics/level.col";
  if (!wad::read_file(col_path, col)) {
    col_path = install + "/graphics/default.col";
    wad::read_file(col_path, col);
  }
  if (col.size() < 8 + 768) {
    std::fprintf(stderr, "dvwad: %s: no palette (graphics/level.col or graphics/default.col)\n", install.c_str());
    return 1;
  }
  std::vector<uint8_t> file;
  if (!wad::read_file(wad_path, file)) {
    std::fprintf(stderr, "dvwad: %s: cannot read the file\n", wad_path.c_str());
    return 1;
  }
  wad::TextureSet set;
  std::string why;
  if (!wad::read_textures(file, col.data() + 8, set, &why)) {
    std::fprintf(stderr, "dvwad: %s: %s\n", wad_path.c_str(), why.c_str());
    return 1;
  }
  host::Rgb pal[256];
  for (int i = 0; i < 256; ++i) pal[i] = {col[8 + i * 3], col[8 + i * 3 + 1], col[8 + i * 3 + 2]};
  std::error_code ec;
  fs::create_directories(install + "/TEXTURES", ec);
  std::set<std::string> walls;
  int wall_count = 0, flat_count = 0;
  for (const wad::Picture& p : set.pictures) {
    // A name that is no file name, or a flat named like a wall, is left out.
    if (p.name.empty() || p.name.find_first_of("/\\.") != std::string::npos) {
      std::fprintf(stderr, "dvwad: %s: \"%s\" is no file name, left out\n", wad_path.c_str(), p.name.c_str());
      continue;
    }
    if (p.flat && walls.count(p.name)) {
      std::fprintf(stderr, "dvwad: %s: flat %s has a wall texture's name, left out\n", wad_path.c_str(),
                   p.name.c_str());
      continue;
    }
    const std::string out = install + "/TEXTURES/" + p.name + ".pcx";
    if (!host::write_pcx8(out, p.pixels.data(), p.width, p.height, p.width, pal)) {
      std::fprintf(stderr, "dvwad: cannot write %s\n", out.c_str());
      return 1;
    }
    if (p.flat) {
      ++flat_count;
    } else {
      walls.insert(p.name);
      ++wall_count;
    }
  }
  for (const std::string& m : set.missing_patches)
    std::fprintf(stderr, "dvwad: %s: patch %s is named but not held; textures drawn without it\n", wad_path.c_str(),
                 m.c_str());
  std::printf("%d wall textures and %d flats written to %s/TEXTURES in the palette of %s\n", wall_count, flat_count,
              install.c_str(), col_path.c_str());
  return 0;
}
