// dvwad textures: a WAD's wall textures and flats written into an
// installation's "TEXTURES" folder as the game's texture pictures, in the
// palette the installation draws its 3D view under ("graphics/level.col",
// else "graphics/default.col"), so that the WAD's maps render with their own
// textures. A WAD with a colour map of its own (PLAYPAL) gives the level
// palette its colours first (with new shade and blend tables), so that the
// textures keep them; the entries the game keeps for the automap, labels and
// the fixed top stay, and the installation's own figures keep their indexes.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine3d/shade.h"
#include "host/host.h"
#include "levelmaker/wad.h"
#include "levelmaker/wad_textures.h"

namespace fs = std::filesystem;

namespace {

// Entries of the level palette the game keeps for itself whatever the
// textures: black, the automap's and the labels' colours, and the
// shade table's fixed top.
bool kept_entry(int i) {
  return i == 0 || i == 1 || i == 30 || i == 79 || i == 127 || i == 175 || i == 197 || i > wad::kLastTextureColour;
}

bool write_whole(const std::string& path, const uint8_t* data, size_t size) {
  return wad::write_file(path, std::vector<uint8_t>(data, data + size));
}

// Puts the WAD's PLAYPAL into col (all but the kept entries) and writes it
// with its shade and blend tables as the installation's level palette.
// A WAD without one leaves everything as it was.
bool take_wad_palette(const std::vector<uint8_t>& file, const std::string& install, std::vector<uint8_t>& col,
                      std::string& note) {
  std::vector<wad::DirEntry> dir;
  if (!wad::read_directory(file, dir)) return true;  // read_textures says what is wrong
  const wad::DirEntry* pal = nullptr;
  for (const wad::DirEntry& e : dir)
    if (e.name == "PLAYPAL") pal = &e;
  if (!pal || pal->size < 768 || pal->position < 0 || static_cast<uint64_t>(pal->position) + 768 > file.size())
    return true;
  const uint8_t* wad_pal = file.data() + pal->position;
  for (int i = 0; i < 256; ++i)
    if (!kept_entry(i))
      for (int k = 0; k < 3; ++k) col[8 + i * 3 + k] = wad_pal[i * 3 + k];
  Rgb8 rgb[256];
  for (int i = 0; i < 256; ++i) rgb[i] = {col[8 + i * 3], col[8 + i * 3 + 1], col[8 + i * 3 + 2]};
  std::vector<uint8_t> shade(SHADE_TABLE_BYTES), blend(BLEND_TABLE_BYTES);
  dv::build_shade_table(rgb, shade.data());
  dv::build_blend_table(rgb, blend.data());
  const std::string g = install + "/graphics/level";
  if (!wad::write_file(g + ".col", std::vector<uint8_t>(col.begin(), col.begin() + 8 + 768)) ||
      !write_whole(g + ".shd", shade.data(), shade.size()) || !write_whole(g + ".ant", blend.data(), blend.size())) {
    std::fprintf(stderr, "dvwad: cannot write the level palette and its tables in %s/graphics\n", install.c_str());
    return false;
  }
  note = g + ".col (the WAD's own colours)";
  return true;
}

}  // namespace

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
  // With a colour map of its own, the WAD's colours become the level
  // palette's, so that its textures keep them exactly; the shade and blend
  // tables are made anew from it.
  std::string pal_note = col_path;
  if (!take_wad_palette(file, install, col, pal_note)) return 1;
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
              install.c_str(), pal_note.c_str());
  return 0;
}
