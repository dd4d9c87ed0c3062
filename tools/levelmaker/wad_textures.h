// The wall textures and flats of a WAD as pictures for the game: the wall
// textures composed from TEXTURE1/TEXTURE2, PNAMES and the patches, the flats
// taken from between F_START and F_END, every colour mapped from the WAD's
// PLAYPAL to the nearest of a target palette.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "levelmaker/wad.h"

namespace wad {

struct Picture {
  std::string name;  // upper case, at most 8 characters
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // rows, width x height
  bool flat = false;
};

struct TextureSet {
  std::vector<Picture> pictures;
  // Texture patches the WAD names but does not hold (drawn without them).
  std::vector<std::string> missing_patches;
};

// Colours the pictures may use in the target palette: 1..246 (0 is the
// transparent colour of see-through walls, 247..255 are marker colours).
constexpr int kFirstTextureColour = 1, kLastTextureColour = 246;

// Composes every wall texture and copies every flat. Texel colours map to
// the target palette's nearest colour (768 RGB bytes); the parts of a wall
// texture that no patch covers get colour 0, which makes a texture whose
// first texel is uncovered see-through. False with a reason naming the lump
// (or the texture) when the WAD's directory, PLAYPAL, PNAMES, a texture lump
// or a patch is damaged or lies outside the file.
bool read_textures(const std::vector<uint8_t>& file, const uint8_t target_palette[768], TextureSet& out,
                   std::string* why);

}  // namespace wad
