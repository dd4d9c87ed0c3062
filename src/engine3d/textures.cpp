// The texture cache: wall textures, flats (plain, outdoor and animated
// liquids), sky entries and pictures, switch pairs, the missing-texture log
// and the "ANT" frame buffers.
#include "engine3d/textures.h"

#include <cstdio>
#include <cstring>

#include "platform/app.h"
#include "platform/bitmap_header.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/picture.h"
#include "platform/resfile.h"

TextureEntry TextureCache[MAX_TEXTURES];
int32_t cntTextures = 0;
TextureEntry SkyPictures[SKY_PICTURES];
int32_t SwitchTextures[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};

namespace {

const char* const kTextureFolder = "TEXTURES\\";
const char* const kSwitchNames[3][2] = {{"BRIKCSW1", "BRIKCSW2"}, {"BRIKESW1", "BRIKESW2"}, {"DUNGCSW1", "DUNGCSW2"}};
const char* const kLiquidNames[8] = {"F_WATR01", "F_WATR02", "F_WATR03", "F_WATR04",
                                     "F_WATR05", "F_LAVA01", "F_LAVA02", "F_ACID01"};
const char* const kOutdoorNames[19] = {"F_PLN01A", "F_PLN02A", "F_PLN03A", "F_PLN04A", "F_PLN05A",
                                       "F_MTN01A", "F_MTN02A", "F_MTN03A", "F_MTN04A", "F_FRS01A",
                                       "F_FRS01B", "F_FRS02A", "F_FRS03A", "F_CARP01", "F_CARP02",
                                       "F_DIRT01", "F_DIRT02", "F_GRAS01", "F_GRAS02"};

// Borrowed, not copied: the list has to live until load_sky_textures has read it. Null selects the
// default pictures.
const std::vector<std::string>* g_panorama = nullptr;

// The name as the cache keeps it: the first 8 characters, a..z upper-cased.
void cache_name(const char* name, char out[9]) {
  // Clearing nine bytes supplies the terminator even for a full eight characters, and new_entry
  // copies the nine bytes whole. "brikcsw1x" becomes "BRIKCSW1".
  std::memset(out, 0, 9);
  for (int i = 0; i < 8 && name[i]; ++i) {
    char c = name[i];
    out[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
}

int32_t find_entry(const char* name9) {
  for (int32_t i = 0; i < cntTextures; ++i)
    if (std::strcmp(TextureCache[i].name, name9) == 0) return i;
  return -1;
}

// Takes the next free entry; callers read cntTextures before the call to learn its index. With 200
// entries in use the count goes to 201, is put back to 200, and fatal_error gets the caller's
// text.
TextureEntry& new_entry(const char* name9, const char* fatal_text) {
  const int32_t i = cntTextures++;
  if (cntTextures > MAX_TEXTURES) {
    cntTextures = MAX_TEXTURES;
    fatal_error("%s", fatal_text);
  }
  TextureEntry& e = TextureCache[i];
  std::memset(&e, 0, sizeof e);
  std::memcpy(e.name, name9, 9);
  e.picture = -1;
  e.animSource = -1;
  e.animFrame = -1;
  e.scaleKind = KIND_NATURAL;
  e.kind = TEX_PLAIN;
  return e;
}

std::string texture_path(const char* name) { return std::string(kTextureFolder) + name + ".pcx"; }

// A picture of the cache: loaded in the order asked for, given memory class
// 2; null data means it could not be had.
struct Loaded {
  MemHandle handle = -1;
  BitmapHeader header{};
  const uint8_t* pixels = nullptr;
};

// With columns set the picture is asked for in column order, and the header's width is then the
// length of a column and its height the number of columns. A failure leaves handle at -1 and
// pixels null, which is what callers test.
Loaded load_picture(const std::string& path, bool columns) {
  Loaded l;
  const ResHandle h = GetResource(path.c_str(), 0, 0, columns ? 1 : 0);
  if (h <= 0) return l;
  const auto* p = static_cast<const uint8_t*>(MemDeref(h));
  if (!p) return l;
  l.header = read_bitmap_header(p);
  if (l.header.width <= 0 || l.header.height == 0) return l;
  MemSetAttr(h, MEM_CLASS_MASK, MEM_CLASS2);
  l.handle = h;
  l.pixels = p + BITMAP_HEADER_SIZE;
  return l;
}

// Takes back the hold and the memory class given by load_picture. Handles of 0 or less are
// ignored, so the result of a failed load can be passed in.
void drop_picture(MemHandle h) {
  if (h <= 0) return;
  MemRelease(h);
  MemSetAttr(h, MEM_CLASS_MASK, 0);
}

bool contains(const char* hay, const char* needle) { return std::strstr(hay, needle) != nullptr; }

void make_sky_entry(TextureEntry& e) {
  e.kind = TEX_SKY;
  e.height = SKY_SIZE;
  e.width = SKY_SIZE;
  e.scaleKind = KIND_NATURAL;
  e.picture = -1;
  e.animSource = -1;
}

// Fills an entry that new_entry has already named. The entry keeps the wanted name although the
// picture is genflr, so asking for it again is a cache hit with no second log line.
void generic_flat(TextureEntry& e) {
  log_missing_texture(e.name);
  const std::string path = texture_path("genflr");
  Loaded l = load_picture(path, true);
  // A missing generic flat is refused like the missing generic wall.
  if (!l.pixels) fatal_error("Unable to load texture %s in get_floor_texture\n", path.c_str());
  e.picture = l.handle;
  e.animFrame = -1;
  e.animSource = -1;
  // In column order the header's width is the column length, which the entry calls height, so the
  // two trade places here as in the other wall and flat loads.
  e.height = l.header.width;
  e.width = l.header.height;
  e.scaleKind = l.header.kind;
}

int frame_size() { return fQuarterSizeBitmaps || fHalfSizeBitmaps ? 64 : 128; }

}  // namespace

void log_missing_texture(const char* name) {
  FILE* f = dv::game_fopen("errfile.err", "a");
  if (!f) return;
  std::fprintf(f, "Texture not found:%s - Generic texture assigned\n", name);
  std::fclose(f);
}

// Looks in the cache, then makes a sky entry, loads the file or falls back to genwall, and reports
// through status which of these happened. The 0 returned for a null name or one starting with a
// dash is also the index of the first entry, so status tells the two apart. Status may be null.
int32_t get_texture(const char* name, int* status) {
  int dummy = 0;
  int* st = status ? status : &dummy;
  if (!name || name[0] == '-') {
    *st = TEXSTAT_NONE;
    return 0;
  }
  char key[9];
  cache_name(name, key);
  const int32_t found = find_entry(key);
  if (found >= 0) {
    *st = TEXSTAT_CACHED;
    return found;
  }
  const int32_t index = cntTextures;
  TextureEntry& e = new_entry(key, "Exceeded MAX_TEXTURES in get_texture");
  if (contains(key, "SKY")) {
    make_sky_entry(e);
    *st = TEXSTAT_SKY;
    return index;
  }
  std::string file = key;
  // The substitute is used for the file alone. The entry keeps the requested name, so CVWOD203
  // loads CVWOD201.pcx but is found again as CVWOD203.
  if (fQuarterSizeBitmaps) file = dv::low_memory_texture_name(file);
  Loaded l = load_picture(texture_path(file.c_str()), true);
  if (l.pixels) {
    e.picture = l.handle;
    e.animSource = -1;
    e.height = l.header.width;
    e.width = l.header.height;
    e.scaleKind = l.header.kind;
    if (l.pixels[0] == 0) e.kind = TEX_TRANSPARENT;
    *st = TEXSTAT_LOADED;
    // The row number comes from the position of pair in the array: BRIKESW2 matches row 1, column
    // 1 and sets SwitchTextures[1][1]. A switch name whose file is missing does not get here, so
    // genwall is not recorded as a switch.
    for (auto& pair : SwitchTextures) {
      const int k = static_cast<int>(&pair - SwitchTextures);
      for (int m = 0; m < 2; ++m)
        if (std::strcmp(key, kSwitchNames[k][m]) == 0) pair[m] = index;
    }
    return index;
  }
  log_missing_texture(key);
  const std::string generic = texture_path("genwall");
  l = load_picture(generic, true);
  if (!l.pixels) fatal_error("Unable to load texture %s in get_texture\n", generic.c_str());
  e.picture = l.handle;
  e.animSource = -1;
  e.height = l.header.width;
  e.width = l.header.height;
  e.scaleKind = l.header.kind;
  *st = TEXSTAT_GENERIC;
  return index;
}

// Flats share the cache with walls, so a name already loaded as a wall is returned as it stands.
// New names are tried as sky, then liquid, then plain square flat, and end at genflr.
int32_t get_floor_texture(const char* name) {
  if (!name || name[0] == '-') return 0;
  char key[9];
  cache_name(name, key);
  const int32_t found = find_entry(key);
  if (found >= 0) return found;
  if (contains(key, "SKY")) return get_texture(key, nullptr);
  const int32_t index = cntTextures;
  TextureEntry& e = new_entry(key, "Exceeded MAX_TEXTURES in get_floor_texture");
  bool liquid = false;
  for (const char* n : kLiquidNames) liquid = liquid || std::strcmp(key, n) == 0;
  if (liquid) {
    // An animated liquid needs two blocks: a writable frame buffer, which load_ant_resource makes
    // for the .ant name, and the picture holding the frames. The buffer comes first because its
    // size decides whether the picture will do.
    const std::string ant = std::string(key) + ".ant";
    Loaded buffer = load_picture(ant, true);
    if (buffer.pixels) {
      Loaded source = load_picture(texture_path(key), true);
      // The source holds four frames of the buffer's size, 2 x 2.
      const int b = buffer.header.width, n = buffer.header.height;
      // A 128 by 128 buffer needs a picture of at least 256 by 256. animate_flat relies on this
      // test and copies without checking bounds again.
      if (source.pixels && source.header.width >= 2 * b && source.header.height >= 2 * n) {
        e.picture = buffer.handle;
        e.animSource = source.handle;
        e.animFrame = 0;
        e.height = b;
        e.width = n;
        e.scaleKind = buffer.header.kind;
        return index;
      }
      drop_picture(source.handle);
      MemFree(buffer.handle);
      e.picture = -1;
    }
    generic_flat(e);
    return index;
  }
  Loaded l = load_picture(texture_path(key), true);
  // Flats are drawn square: anything else counts as missing.
  if (l.pixels && l.header.width == static_cast<int>(l.header.height)) {
    e.picture = l.handle;
    e.animFrame = -1;
    e.animSource = -1;
    e.height = l.header.width;
    e.width = l.header.height;
    e.scaleKind = l.header.kind;
    // The listed names have eight characters and the key has at most eight, so a match means equal
    // names. Other flats stay TEX_PLAIN from new_entry.
    for (const char* n : kOutdoorNames)
      if (contains(key, n)) e.kind = TEX_OUTDOOR_FLAT;
    return index;
  }
  drop_picture(l.handle);
  generic_flat(e);
  return index;
}

void set_panorama_list(const std::vector<std::string>* list) { g_panorama = list; }

void load_sky_textures() {
  std::string names[SKY_PICTURES];
  const std::vector<std::string>* list = g_panorama;
  if (!list) {
    for (int j = 0; j < 10; ++j) names[j] = "BACK01A";
    names[10] = "BACK01Z";
    names[11] = "BACK01X";
  } else {
    std::string remembered = "BACK01A";
    for (int j = 0; j < 10; ++j) {
      if (j >= static_cast<int>(list->size()) || (*list)[j].empty()) {
        names[j] = "BACK01A";
        continue;
      }
      // With quarter-size bitmaps the first listed picture stands in for the later ones too, so
      // fewer are needed; if the first name is empty the entries keep their own.
      names[j] = fQuarterSizeBitmaps && !(*list)[0].empty() ? (*list)[0] : (*list)[j];
      remembered = names[j];
    }
    // A last name of BACK02A gives BACK02Z and BACK02X. The string cannot be empty here, which
    // back() requires.
    names[10] = remembered;
    names[10].back() = 'Z';
    names[11] = remembered;
    names[11].back() = 'X';
  }
  const char* text = list ? "Unable to load texture %s in load_sky_textures (1)\n"
                          : "Unable to load texture %s in load_sky_textures (2)\n";
  int32_t size0 = 0;
  for (int j = 0; j < SKY_PICTURES; ++j) {
    const std::string path = texture_path(names[j].c_str());
    // Loaded without column order, so height and width are copied straight and do not trade
    // places.
    Loaded l = load_picture(path, false);
    if (!l.pixels) fatal_error(text, path.c_str());
    TextureEntry& e = SkyPictures[j];
    std::memset(&e, 0, sizeof e);
    std::snprintf(e.name, sizeof e.name, "%.8s", names[j].c_str());
    e.picture = l.handle;
    e.animSource = -1;
    e.height = l.header.height;
    e.width = l.header.width;
    // Picture 0's width is the panel size of the whole panorama: every
    // picture must be at least that wide and high.
    if (j == 0) size0 = e.width;
    if (e.width < size0 || e.height < size0) fatal_error(text, path.c_str());
  }
}

// Called for the side effect in get_texture, which records the indexes in SwitchTextures; the
// status is not looked at.
void preload_switch_textures() {
  int status = 0;
  for (const auto& pair : kSwitchNames)
    for (const char* n : pair) get_texture(n, &status);
}

void free_textures() {
  for (int32_t i = 0; i < cntTextures; ++i) {
    TextureEntry& e = TextureCache[i];
    if (e.picture > 0) drop_picture(e.picture);
    e.picture = -1;
    e.animSource = -1;
  }
  for (TextureEntry& e : SkyPictures) {
    if (e.picture > 0) drop_picture(e.picture);
    e.picture = -1;
    e.animSource = -1;
  }
  cntTextures = 0;
}

// Copies one quarter of the source picture over the buffer and steps to the next, so the flat
// keeps its picture handle while its texels change. Still flats and sky entries have no animSource
// and return early.
void animate_flat(int32_t entry) {
  if (entry < 0 || entry >= cntTextures) return;
  TextureEntry& e = TextureCache[entry];
  if (e.picture < 0 || e.animSource <= 0) return;
  auto* dst = static_cast<uint8_t*>(MemDeref(e.picture));
  const auto* src = static_cast<const uint8_t*>(MemDeref(e.animSource));
  if (!dst || !src) return;
  const BitmapHeader sh = read_bitmap_header(src);
  const int b = e.height, n = e.width, f = e.animFrame < 0 ? 0 : e.animFrame & 3;
  const int src_col_len = sh.width;  // at least 2b, checked at load
  for (int col = 0; col < n; ++col) {
    // Frames 0 and 1 lie in the first n columns, one after the other along the column; 2 and 3 lie
    // in the next n. With b and n at 128 and columns of 256, frame 3 starts at (128 + 0) * 256 +
    // 128 = 32896 bytes past the header.
    const uint8_t* from = src + BITMAP_HEADER_SIZE + size_t((f / 2) * n + col) * src_col_len + (f % 2) * b;
    std::memcpy(dst + BITMAP_HEADER_SIZE + size_t(col) * b, from, static_cast<size_t>(b));
  }
  e.animFrame = static_cast<int16_t>((f + 1) & 3);
}

// Reads no file and ignores its arguments: it makes a block with a header and room for one frame,
// 128 by 128, or 64 by 64 in the smaller modes. The texels are not set here; animate_flat writes
// them.
MemHandle load_ant_resource(const char*, int, int, int, int) {
  const int size = frame_size();
  const MemHandle h = MemAlloc(size * size + static_cast<int32_t>(BITMAP_HEADER_SIZE));
  if (h < 0) return -1;
  auto* p = static_cast<uint8_t*>(MemDeref(h));
  if (!p) return -1;
  write_bitmap_header(p, {static_cast<int16_t>(size), static_cast<uint16_t>(size),
                          static_cast<int16_t>(size == 128 ? 10 : KIND_NATURAL), 0, BITMAP_TAG});
  return h;
}

void install_ant_resource_type() {
  dv::game_res_loaders().ant = load_ant_resource;
  RegisterResExtention("ANT", load_ant_resource, ResUnloadDefault, ResReleaseDefault, ResRelockDefault, ResNameHash);
}

namespace dv {

// Three passes work on the same name: one prefix rule, then at most one row of the main table,
// then the rows of the second. The comparison is case-sensitive, so names have to be upper-cased
// already, as the cache key is.
std::string low_memory_texture_name(const std::string& in) {
  std::string name = in;
  static const struct {
    const char* prefix;
    const char* to;
  } prefixes[] = {{"FRSWAL", "FRSWALXX"}, {"PLNHL", "BATLNULL"}, {"SWPWAL", "SWPWALXX"}, {"MTNHL", "BATLNULL"}};
  for (const auto& p : prefixes)
    if (name.compare(0, std::strlen(p.prefix), p.prefix) == 0) {
      name = p.to;
      break;
    }
  struct Row {
    std::vector<const char*> names;
    const char* to;
  };
  static const std::vector<Row> rows = {
      {{"CVWOD202", "CVWOD203", "CVWOD204", "CVWOD205"}, "CVWOD201"},
      {{"CVWOD102", "CVWOD103", "CVWOD104"}, "CVWOD101"},
      {{"MARB0103", "MARB0105"}, "MARB0101"},
      {{"F_MRB012"}, "F_MRB011"},
      {{"STAING02", "STAING03"}, "STAING01"},
      {{"BRIKA104"}, "BRIKA102"},
      {{"BRIKC102", "BRIKC103", "BRIKC104", "BRIKC107", "BRIKC108", "BRIKC109", "BRIKC110", "BRIKC111", "BRIKC112",
        "BRIKC113", "BRIKC114", "BRIKC115", "BRIKC116", "BRIKC117"},
       "BRIKC101"},
      {{"BRIKC202", "BRIKC203"}, "BRIKC201"},
      {{"F_SLABC2", "F_SLABC3", "F_SLABC4"}, "F_SLABC1"},
      {{"C_WOD012"}, "C_WOD011"},
      {{"F_WOD012"}, "F_WOD011"},
      {{"BRIKE102", "BRIKE103", "BRIKE104", "BRIKE106", "BRIKE107", "BRIKE108", "BRIKE109"}, "BRIKE101"},
      {{"BRIKE202", "BRIKE203"}, "BRIKE201"},
      {{"F_SLABE2", "F_SLABE3", "F_SLABE4"}, "F_SLABE1"},
      {{"C_SLABE2"}, "C_SLABE1"},
      {{"CVWOD402", "CVWOD403", "CVWOD404", "CVWOD405"}, "CVWOD401"},
      {{"CVWOD302", "CVWOD303", "CVWOD304"}, "CVWOD301"},
      {{"MARB0303", "MARB0304"}, "MARB0301"},
      {{"F_MRB032"}, "F_MRB031"},
      {{"STAING05", "STAING06"}, "STAING04"},
      {{"BRIKD104"}, "BRIKD102"},
      {{"DUNGC102"}, "DUNGC101"},
      {{"DUNGC105", "DUNGC107", "DUNGC108", "DUNGC109", "DUNGC110", "DUNGC111"}, "DUNGC104"},
      {{"F_DNGC02", "F_DNGC03", "F_DNGC04"}, "F_DNGC01"},
      {{"MARB0202", "MARB0203", "MARB0204"}, "MARB0201"},
      {{"CAVEC104", "CAVEC105"}, "CAVEC103"},
      {{"F_CAVC02", "F_CAVC03"}, "F_CAVC01"},
      {{"BIZRC103", "BIZRC105"}, "BIZRC102"},
      {{"F_BZRC02", "F_BZRC03"}, "F_BZRC01"},
      {{"BARK102", "BARK103"}, "BARK101"},
  };
  // Tested in any case afterwards.
  static const std::vector<Row> always = {
      {{"C_LEAF02"}, "C_LEAF01"},
      {{"CORE102", "CORE103", "CORE104", "CORE106"}, "CORE101"},
      {{"F_FRST02"}, "F_FRST01"},
      {{"BIZRC103"}, "BIZRC102"},
  };
  // first_only stops after the first row that matches, so BRIKC107 becomes BRIKC101 and the rest
  // of the table is skipped.
  auto apply = [&name](const std::vector<Row>& table, bool first_only) {
    for (const Row& r : table) {
      bool hit = false;
      for (const char* n : r.names) hit = hit || name == n;
      if (hit) {
        name = r.to;
        if (first_only) return;
      }
    }
  };
  apply(rows, true);
  apply(always, false);
  return name;
}

// Handles from before the memory manager was set up again mean nothing now, so they are
// overwritten and not passed to drop_picture.
void reset_texture_cache() {
  cntTextures = 0;
  for (TextureEntry& e : TextureCache) {
    std::memset(&e, 0, sizeof e);
    e.picture = -1;
    e.animSource = -1;
    e.animFrame = -1;
  }
  for (TextureEntry& e : SkyPictures) {
    std::memset(&e, 0, sizeof e);
    e.picture = -1;
    e.animSource = -1;
  }
}

}  // namespace dv
