// dvfuzzseeds OUTDIR: writes small, well-formed inputs for the fuzz targets
// whose inputs are not plain files of the installation (messages, patches,
// mark-up, streams, archives, pictures), each through the game's own
// encoders, into OUTDIR/NAME/. scripts/fuzz_corpus.sh adds the demo
// installation's small files and refreshes tests/fuzz/corpus/ from both.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "gamestate/units.h"
#include "gamestate/world.h"
#include "host/host.h"
#include "platform/bytes.h"
#include "platform/lzss.h"
#include "platform/picture.h"
#include "platform/reswriter.h"
#include "platform/strtable.h"
#include "realm/diplomacy.h"

namespace {

using Bytes = std::vector<uint8_t>;
std::string g_out;

void put(const std::string& target, const std::string& name, const Bytes& bytes) {
  const std::string dir = g_out + "/" + target;
  ::mkdir(dir.c_str(), 0755);
  const std::string path = dir + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "dvfuzzseeds: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

void le32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Game messages: a selector byte (0 map field, 1 field query, 2 unit, 3
// holding record) before each payload.
void gamestate_wire() {
  Bytes b{0};
  uint8_t m[MAP_FIELD_MESSAGE_SIZE];
  EncodeMapFieldMessage({MAP_REALM, 11, RF_TREASURY, 5000}, m);
  b.insert(b.end(), m, m + sizeof m);
  put("gamestate_wire", "treasury", b);
  b = {1};
  uint8_t q[FIELD_QUERY_SIZE];
  EncodeFieldQuery(MAP_PROVINCE, PF_OWNER, 20, q);
  b.insert(b.end(), q, q + sizeof q);
  put("gamestate_wire", "query", b);
  // The first unit in use, as its owner sends it; then its province's first
  // holding record, and a field write after both.
  int unit = 1;
  while (unit < MAX_UNITS - 1 && units[unit].Realm() == 0) ++unit;
  uint8_t u[UNIT_MESSAGE_SIZE];
  EncodeUnitMessage(unit, units[unit], u);
  b = {2};
  b.insert(b.end(), u, u + sizeof u);
  int holding = 1;
  while (holding < HOLDING_COUNT - 1 && places[holding].owner() == 0) ++holding;
  dv::ByteWriter w;
  WriteRecord(w, places[holding]);
  b.push_back(3);
  b.push_back(static_cast<uint8_t>(holding));
  b.push_back(static_cast<uint8_t>(holding >> 8));
  b.insert(b.end(), w.buffer().begin(), w.buffer().end());
  b.push_back(0);
  EncodeMapFieldMessage({MAP_PROVINCE, 20, PF_OWNER, static_cast<int32_t>(units[unit].Realm())}, m);
  b.insert(b.end(), m, m + sizeof m);
  put("gamestate_wire", "unit_holding_field", b);
}

// Other players' pushes: selector, party, then code and three values.
void othersaction() {
  auto record = [](Bytes& b, uint8_t sel, uint8_t party, int32_t code, int32_t v1, int32_t v2, int32_t v3) {
    b.push_back(sel);
    b.push_back(party);
    for (int32_t v : {code, v1, v2, v3}) le32(b, static_cast<uint32_t>(v));
  };
  // A province of the home realm (1) and its first holding.
  int province = 1;
  while (province < PROVINCE_COUNT - 1 && ::province[province].owner() != 1) ++province;
  const int holding = ::province[province].first_holding;
  Bytes b;
  record(b, 0, 5, 3, province, holding, 4);  // an action, rolled and closed
  put("othersaction", "action", b);
  b.clear();
  record(b, 4 | (1 << 3), 5, 7, province, holding, 2);  // an offer, accepted
  record(b, 4 | (2 << 3), 6, 7, province, 0, 1);        // an offer, refused
  put("othersaction", "offers", b);
  Proposal p;
  p.proposer = 5;
  p.gold_offered = 3;
  p.tribute_asked = 1;
  uint32_t words[3] = {};
  PackProposal(p, words);
  b.clear();
  record(b, 2, 5, 0, static_cast<int32_t>(words[0]), static_cast<int32_t>(words[1]), static_cast<int32_t>(words[2]));
  put("othersaction", "proposal", b);
}

// Marked-up texts: a font byte, a clip byte, then the text.
void markup() {
  const char* texts[] = {
      "^F04Rules of Draventhal^F02\n\nThe realm of ^C125Morwick^C000 pays 3 bars in tribute.",
      "^W300The regent's court gathers at dawn; the spies report that the Lawless march on the river fords.",
      "^g00,230,290,380,150Battle of the Ford^F03\nForces: 12 units against 9.",
  };
  int n = 0;
  for (const char* t : texts) {
    Bytes b{static_cast<uint8_t>(n), static_cast<uint8_t>(40 * n)};
    const Bytes s = text(t);
    b.insert(b.end(), s.begin(), s.end());
    put("markup", "text" + std::to_string(n++), b);
  }
}

// Patches of the saved game: {u32 offset, u8 value} each.
void saveload_patch() {
  auto patch = [](Bytes& b, uint32_t off, uint8_t v) {
    le32(b, off);
    b.push_back(v);
  };
  Bytes b;
  patch(b, 6, 12);  // the turn
  put("saveload_patch", "turn", b);
  b.clear();
  patch(b, 4, 11);  // the home realm
  patch(b, 61, 3);  // the newest adventure site
  put("saveload_patch", "home_and_site", b);
}

// LZSS streams: the output capacity (16 bits), then the stream.
void lzss() {
  const Bytes plain = text("The banners of the realm fly over the keep; the banners of the realm fly over the walls.");
  Bytes b{static_cast<uint8_t>(plain.size()), static_cast<uint8_t>(plain.size() >> 8)};
  const Bytes packed = dv::lzss_encode(plain);
  b.insert(b.end(), packed.begin(), packed.end());
  put("lzss", "sentence", b);
  put("lzss", "literal", {0x10, 0x00, 0x00, 0x80, 0x41, 0x00, 0x00});
  put("lzss", "match", {0x08, 0x00, 0x00, 0xc0, 0x41, 0x42, 0x01, 0x0c, 0x00, 0x00});
}

// A small picture: 12 x 7 with runs and colours above 191.
Bytes small_pcx() {
  std::vector<uint8_t> px(12 * 7);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i % 12 < 5 ? 9 : (i * 29) % 250);
  std::vector<host::Rgb> pal(256);
  for (int i = 0; i < 256; ++i) pal[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 90};
  return host::encode_pcx8(px.data(), 12, 7, 12, pal.data());
}

// Pictures: a mode byte (layout and switches) before the file.
void picture() {
  const Bytes pcx = small_pcx();
  for (uint8_t mode : {0x00, 0x20, 0x44}) {
    Bytes b{mode};
    b.insert(b.end(), pcx.begin(), pcx.end());
    put("picture", "pcx_mode" + std::to_string(mode), b);
  }
  Bytes native(BITMAP_HEADER_SIZE + 6 * 4, 7);
  write_bitmap_header(native.data(), {6, 4, 5, 0, BITMAP_TAG});
  native.insert(native.begin(), 0x01);
  put("picture", "native", native);
}

// A resource archive: a stored picture and a packed text.
void resdir() {
  using Pack = dv::ResWriteEntry::Pack;
  Bytes out;
  std::string why;
  const std::vector<dv::ResWriteEntry> entries = {
      {"SMALL.PCX", small_pcx(), 0, 0, Pack::Stored},
      {"NOTE.TXT", text(std::string(6, ' ') + "A note on the road: the bridge at Greywater is down; the road "
                                              "north is the only way. The road north is long."),
       0, 0, Pack::Lzss},
  };
  if (!dv::build_res_archive(entries, out, &why)) {
    std::fprintf(stderr, "dvfuzzseeds: %s\n", why.c_str());
    std::exit(1);
  }
  put("resdir", "two_entries.res", out);
}

// A string table of a few texts.
void strdat() {
  Bytes out;
  std::string why;
  const std::map<int, std::string> texts = {
      {1, "Draventhal"}, {32, "Gold"}, {33, "Tribute"}, {34, "Ignore"}, {2209, "The forces of %s took the field %d strong."}};
  if (!dv::build_strdat(texts, "Fuzz seed texts", out, &why)) {
    std::fprintf(stderr, "dvfuzzseeds: %s\n", why.c_str());
    std::exit(1);
  }
  put("strdat", "few_texts.dat", out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dvfuzzseeds OUTDIR\n");
    return 2;
  }
  g_out = argv[1];
  ::mkdir(g_out.c_str(), 0755);
  LoadInitialGame();
  gamestate_wire();
  othersaction();
  markup();
  saveload_patch();
  lzss();
  picture();
  resdir();
  strdat();
  return 0;
}
