/*
 * Turns a WAD image into pictures of palette indices. read_textures first builds a table from
 * PLAYPAL colours to the target's, then loads the patch names, composes the wall textures and last
 * copies the flats. The order matters: draw_patch and the flats write pixels through the table,
 * and a texture refers to its patches by index into the names. Damage stops the whole read with a
 * reason, while a patch without a lump is noted and skipped.
 */
#include "levelmaker/wad_textures.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace wad {
namespace {

int32_t le32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
// Signed, since a patch may start left of or above its texture: F0 FF is 65520 as unsigned and -16
// here.
int16_t le16(const uint8_t* p) { return static_cast<int16_t>(uint16_t(p[0]) | uint16_t(p[1]) << 8); }

// Stops at a zero or after eight bytes. The upper case matters because find raises only the
// directory's side before comparing.
std::string name8(const uint8_t* p) {
  std::string s;
  for (int i = 0; i < 8 && p[i]; ++i) s += static_cast<char>(std::toupper(p[i]));
  return s;
}

bool fail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

// The image and the directory are held by reference and must outlive the Reader; the pointers that
// bytes gives lead into the image itself, with nothing copied.
struct Reader {
  const std::vector<uint8_t>& file;
  const std::vector<DirEntry>& dir;
  std::string* why;

  // The last entry of that name (a later lump replaces an earlier one), -1
  // none.
  int find(const std::string& name) const {
    for (int i = static_cast<int>(dir.size()) - 1; i >= 0; --i)
      if (upper(dir[i].name) == name) return i;
    return -1;
  }
  static std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  // The bytes of an entry, refused by name when they lie outside the file.
  bool bytes(int entry, const uint8_t*& data, size_t& size) const {
    const DirEntry& e = dir[entry];
    if (e.position < 0 || e.size < 0 || static_cast<uint64_t>(e.position) + static_cast<uint64_t>(e.size) > file.size())
      return fail(why, "lump " + e.name + " lies outside the WAD (" + std::to_string(e.position) + " + " +
                           std::to_string(e.size) + " bytes, the file has " + std::to_string(file.size()) + ")");
    data = file.data() + e.position;
    size = static_cast<size_t>(e.size);
    return true;
  }
};

// One patch drawn into a texture at (ox, oy); false when the patch is damaged.
bool draw_patch(const std::string& name, const uint8_t* p, size_t size, const uint8_t map[256], Picture& tex, int ox,
                int oy, std::string* why) {
  // Expects tex.pixels already sized to width x height. Columns outside the texture are still
  // parsed, so damage there is refused too.
  if (size < 8) return fail(why, "patch " + name + " is shorter than its header");
  const int w = le16(p), h = le16(p + 2);
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096)
    return fail(why, "patch " + name + " has the size " + std::to_string(w) + " x " + std::to_string(h));
  if (8 + 4 * static_cast<size_t>(w) > size) return fail(why, "patch " + name + ": its column list runs past its lump");
  for (int c = 0; c < w; ++c) {
    const int32_t at = le32(p + 8 + 4 * c);
    if (at < 0 || static_cast<size_t>(at) >= size)
      return fail(why, "patch " + name + ": column " + std::to_string(c) + " starts outside its lump");
    size_t q = static_cast<size_t>(at);
    int top = -1;
    for (int posts = 0;; ++posts) {
      if (q >= size || posts > 256) return fail(why, "patch " + name + ": column " + std::to_string(c) + " has no end");
      // With the last top at 200, a delta of 100 gives 300 and a delta of 220 gives 220. The value
      // 255 ends the column.
      const int delta = p[q];
      if (delta == 255) break;
      // Tall patches: a delta not below the last top counts from it.
      top = (top >= 0 && delta <= top) ? top + delta : delta;
      if (q + 1 >= size) return fail(why, "patch " + name + ": column " + std::to_string(c) + " runs past its lump");
      const int len = p[q + 1];
      // A post is its delta, its length, one skipped byte, the pixels and one more skipped byte,
      // hence 4 + len; a length of 5 takes 9 bytes.
      if (q + 4 + static_cast<size_t>(len) > size)
        return fail(why, "patch " + name + ": column " + std::to_string(c) + " runs past its lump");
      const int x = ox + c;
      if (x >= 0 && x < tex.width)
        for (int k = 0; k < len; ++k) {
          const int y = oy + top + k;
          // Clipped to the texture, since the origin may be negative or the patch taller; a later
          // patch overwrites an earlier one.
          if (y >= 0 && y < tex.height) tex.pixels[static_cast<size_t>(y) * tex.width + x] = map[p[q + 3 + k]];
        }
      q += 4 + static_cast<size_t>(len);
    }
  }
  return true;
}

}  // namespace

bool read_textures(const std::vector<uint8_t>& file, const uint8_t target[768], TextureSet& out, std::string* why) {
  // Cleared first; a failure further on leaves the pictures finished before it.
  out = TextureSet{};
  std::vector<DirEntry> dir;
  std::string reason;
  if (!read_directory(file, dir, &reason)) return fail(why, reason);
  Reader r{file, dir, why};
  const uint8_t* data = nullptr;
  size_t size = 0;

  // The colour map.
  const int pal = r.find("PLAYPAL");
  if (pal < 0) return fail(why, "the WAD has no PLAYPAL");
  if (!r.bytes(pal, data, size)) return false;
  if (size < 768) return fail(why, "PLAYPAL holds fewer than 256 colours");
  uint8_t map[256];
  for (int i = 0; i < 256; ++i) {
    // Squared distance picks the nearest colour: (10, 0, 0) against (13, 4, 0) gives 9 + 16 = 25.
    // The first k is always taken, so every entry is set, and on a tie the lower index stays.
    // Index 0 is never chosen, which keeps it free for uncovered texels.
    long best = -1;
    for (int k = kFirstTextureColour; k <= kLastTextureColour; ++k) {
      const long dr = long(data[i * 3]) - target[k * 3], dg = long(data[i * 3 + 1]) - target[k * 3 + 1],
                 db = long(data[i * 3 + 2]) - target[k * 3 + 2];
      const long d = dr * dr + dg * dg + db * db;
      if (best < 0 || d < best) {
        best = d;
        map[i] = static_cast<uint8_t>(k);
      }
    }
  }

  // The patch names.
  std::vector<std::string> pnames;
  // PNAMES may be absent, which suits a WAD with flats alone; a texture that lists a patch then
  // fails the index check below.
  const int pn = r.find("PNAMES");
  if (pn >= 0) {
    if (!r.bytes(pn, data, size)) return false;
    if (size < 4) return fail(why, "PNAMES is shorter than its count");
    const int32_t n = le32(data);
    if (n < 0 || 4 + 8 * static_cast<uint64_t>(n) > size)
      return fail(why, "PNAMES counts " + std::to_string(n) + " names but holds " + std::to_string((size - 4) / 8));
    for (int32_t i = 0; i < n; ++i) pnames.push_back(name8(data + 4 + 8 * i));
  }

  // The wall textures.
  for (const char* lump : {"TEXTURE1", "TEXTURE2"}) {
    const int t = r.find(lump);
    if (t < 0) continue;
    if (!r.bytes(t, data, size)) return false;
    const uint8_t* td = data;
    const size_t tsize = size;
    if (tsize < 4) return fail(why, std::string(lump) + " is shorter than its count");
    const int32_t n = le32(td);
    if (n < 0 || 4 + 4 * static_cast<uint64_t>(n) > tsize)
      return fail(why, std::string(lump) + " counts " + std::to_string(n) + " textures past its end");
    for (int32_t i = 0; i < n; ++i) {
      const int32_t at = le32(td + 4 + 4 * i);
      if (at < 0 || static_cast<uint64_t>(at) + 22 > tsize)
        return fail(why, std::string(lump) + ": texture " + std::to_string(i) + " lies past its end");
      const uint8_t* m = td + at;
      Picture tex;
      tex.name = name8(m);
      tex.width = le16(m + 12);
      tex.height = le16(m + 14);
      const int patches = le16(m + 20);
      if (tex.width <= 0 || tex.height <= 0 || tex.width > 4096 || tex.height > 4096)
        return fail(why, "texture " + tex.name + " has the size " + std::to_string(tex.width) + " x " +
                             std::to_string(tex.height));
      // Each patch entry takes 10 bytes, of which the first six are read; two patches need 22 + 20
      // = 42 bytes from at.
      if (patches < 0 || static_cast<uint64_t>(at) + 22 + 10 * static_cast<uint64_t>(patches) > tsize)
        return fail(why, "texture " + tex.name + ": its patch list runs past the end of " + lump);
      tex.pixels.assign(static_cast<size_t>(tex.width) * tex.height, 0);
      for (int k = 0; k < patches; ++k) {
        const uint8_t* pp = m + 22 + 10 * k;
        const int ox = le16(pp), oy = le16(pp + 2), index = le16(pp + 4);
        if (index < 0 || index >= static_cast<int>(pnames.size()))
          return fail(why, "texture " + tex.name + ": patch " + std::to_string(index) + " is not in PNAMES");
        const int e = r.find(pnames[index]);
        // Each missing name is listed once, and the texture is still kept with its other patches.
        if (e < 0) {
          if (std::find(out.missing_patches.begin(), out.missing_patches.end(), pnames[index]) ==
              out.missing_patches.end())
            out.missing_patches.push_back(pnames[index]);
          continue;
        }
        const uint8_t* pd = nullptr;
        size_t ps = 0;
        if (!r.bytes(e, pd, ps)) return false;
        if (!draw_patch(pnames[index], pd, ps, map, tex, ox, oy, why)) return false;
      }
      out.pictures.push_back(std::move(tex));
    }
  }

  // The flats: whole 64 x 64 lumps between the flat markers.
  bool inside = false;
  // Markers only switch a flag, so several marker pairs work, and flats sharing a name each become
  // a picture.
  for (int i = 0; i < static_cast<int>(dir.size()); ++i) {
    const std::string n = Reader::upper(dir[i].name);
    if (n == "F_START" || n == "FF_START") {
      inside = true;
      continue;
    }
    if (n == "F_END" || n == "FF_END") {
      inside = false;
      continue;
    }
    // The size test comes before the bounds check, so lumps of other sizes are passed over rather
    // than refused.
    if (!inside || dir[i].size != 4096) continue;
    if (!r.bytes(i, data, size)) return false;
    Picture f;
    f.name = n;
    f.width = f.height = 64;
    f.flat = true;
    f.pixels.resize(4096);
    for (int k = 0; k < 4096; ++k) f.pixels[k] = map[data[k]];
    out.pictures.push_back(std::move(f));
  }
  return true;
}

}  // namespace wad
