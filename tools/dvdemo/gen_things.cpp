// Thing graphics of the demo level, all drawn here by code:
//   things/PCX/<stem>.pcx          still pictures: the generic thing
//                                  (GENTHG), a barrel, a torch, a
//                                  chandelier, a key and a crate
//   things/PCX/SCOUT<s><r>.pcx     the scout's PCX sequences: standing seen
//                                  from the front, the side and the back
//                                  (rotations 0, 2 and 4; the others are
//                                  filled from their neighbours)
//   things/GOBLIN/GOBLIN<s><r>.flc the goblin's FLC sequences: stand (S),
//                                  walk (W), attack (A) and death (Z), and
//                                  the others its machine starts, each
//                                  from all five rotations
// Sprite pictures are drawn upright. The FLC frames are stored sideways, as
// the engine draws them: each FLC row is one column of the sprite, top to
// bottom, and the first pixel of the middle row carries the marker colour
// that gives the frame's scale kind (253: kind 6, drawn at 5/6 size) and
// the column that stands on the thing's position.
#include <cstdint>
#include <string>
#include <vector>

#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/fight_poses.h"
#include "dvdemo/palette.h"
#include "dvdemo/res_archives.h"
#include "dvdemo/sprites.h"
#include "platform/flc_writer.h"

// The file's helpers and steps keep to a namespace of its own: the other
// generator files compiled in one unit with it can neither clash with
// them nor reach them by mistake.
namespace gen_things {

namespace {

constexpr uint8_t cube(int r, int g, int b) { return static_cast<uint8_t>(32 + r * 36 + g * 6 + b); }
constexpr uint8_t grey(int level) { return static_cast<uint8_t>(level < 1 ? 1 : level > 31 ? 31 : level); }

using demo::col;

constexpr int kSpriteW = 48, kSpriteH = 64;
constexpr const char* kSeqLetters = "SWDAFXCELGBMZ";
constexpr const char* kRotLetters = "03579";

void disc(demo::Canvas& c, int cx, int cy, int r, uint8_t colour) {
  for (int y = cy - r; y <= cy + r; ++y)
    for (int x = cx - r; x <= cx + r; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) c.set(x, y, colour);
}

demo::Canvas generic_thing() {
  demo::Canvas c(32, 32, 0);
  c.rect(2, 2, 30, 30, cube(4, 0, 4));
  c.bevel(2, 2, 30, 30, cube(5, 2, 5), cube(2, 0, 2), 2);
  // A question mark.
  c.rect(11, 8, 21, 11, grey(31));
  c.rect(18, 8, 21, 17, grey(31));
  c.rect(14, 15, 21, 18, grey(31));
  c.rect(14, 15, 17, 21, grey(31));
  c.rect(14, 23, 17, 26, grey(31));
  return c;
}

demo::Canvas barrel() {
  demo::Canvas c(32, 48, 0);
  for (int y = 1; y < 48; ++y) {
    const int bulge = y < 24 ? y / 6 : (47 - y) / 6;
    c.rect(6 - bulge, y, 26 + bulge, y + 1, cube(2, 1, 0) + ((y / 3) % 2));
  }
  for (int y : {6, 24, 41}) c.rect(2, y, 30, y + 2, grey(8));
  return c;
}

demo::Canvas torch() {
  demo::Canvas c(12, 40, 0);
  c.rect(5, 12, 8, 40, cube(2, 1, 0));
  disc(c, 6, 7, 5, cube(5, 3, 0));
  disc(c, 6, 8, 3, cube(5, 5, 1));
  return c;
}

demo::Canvas chandelier() {
  demo::Canvas c(40, 24, 0);
  c.rect(19, 1, 21, 12, grey(10));
  c.rect(4, 12, 36, 15, grey(14));
  for (int x : {5, 13, 20, 27, 34}) {
    c.rect(x, 6, x + 2, 12, grey(28));
    c.set(x, 4, cube(5, 5, 2));
    c.set(x + 1, 5, cube(5, 4, 0));
  }
  return c;
}

demo::Canvas key() {
  demo::Canvas c(16, 8, 0);
  disc(c, 4, 4, 3, cube(5, 4, 0));
  c.set(4, 4, 0);
  c.rect(7, 3, 15, 5, cube(5, 4, 0));
  c.rect(12, 5, 13, 7, cube(5, 4, 0));
  c.rect(14, 5, 15, 7, cube(5, 4, 0));
  return c;
}

// Things of the treasure room: a heap of coins, a stoppered potion and a
// black ring with a pale stone.
demo::Canvas coins() {
  demo::Canvas c(24, 12, 0);
  for (int row = 0; row < 3; ++row)
    for (int i = 0; i < 4 - row; ++i) {
      const int x = 4 + i * 5 + row * 2, y = 9 - row * 3;
      disc(c, x, y, 2, col(0xd8a020));
      c.set(x - 1, y - 1, col(0xfff0a0));
    }
  return c;
}

demo::Canvas potion() {
  demo::Canvas c(10, 16, 0);
  disc(c, 5, 10, 4, col(0x20a040));
  c.rect(4, 2, 6, 6, col(0x20a040));
  c.rect(4, 0, 6, 2, col(0x8a5a30));
  c.set(3, 9, col(0xa0ffd0));
  return c;
}

demo::Canvas ring() {
  demo::Canvas c(12, 12, 0);
  disc(c, 6, 7, 4, col(0x505058));
  disc(c, 6, 7, 2, 0);
  disc(c, 6, 2, 2, col(0xc0f0ff));
  return c;
}

// The adventure sites' quest chalice: a gold cup on a stem, a gem set in it.
demo::Canvas chalice() {
  demo::Canvas c(16, 22, 0);
  disc(c, 8, 6, 6, col(0xd8a020));
  c.rect(2, 0, 14, 5, 0);  // the rim: the upper half of the bowl cut away
  c.rect(2, 5, 14, 6, col(0xfff0a0));
  c.rect(7, 12, 9, 18, col(0xa07818));
  c.rect(4, 19, 12, 21, col(0xd8a020));
  c.set(8, 8, col(0xe02020));
  return c;
}

demo::Canvas crate() {
  demo::Canvas c(40, 24, 0);
  c.rect(1, 1, 39, 23, cube(3, 2, 0));
  c.bevel(1, 1, 39, 23, cube(4, 3, 1), cube(2, 1, 0), 2);
  for (int i = 0; i < 20; ++i) c.set(4 + i * 32 / 20, 4 + i * 16 / 20, cube(2, 1, 0));
  return c;
}

// The scout standing, seen from rotation r (0 front, 2 side, 4 back).
demo::Canvas scout(int r) {
  demo::Canvas c(24, 56, 0);
  const uint8_t cloak = cube(0, 2, 1), skin = cube(5, 3, 2);
  c.rect(7, 14, 17, 40, cloak);
  c.rect(8, 40, 11, 55, cube(1, 1, 0));
  c.rect(13, 40, 16, 55, cube(1, 1, 0));
  disc(c, 12, 8, 6, r == 4 ? cube(2, 1, 0) : skin);
  if (r == 0) {
    c.set(10, 7, grey(2));
    c.set(14, 7, grey(2));
  } else if (r == 2) {
    c.set(15, 7, grey(2));
    c.rect(17, 18, 22, 20, cube(3, 3, 3));  // the bow held forward
  }
  return c;
}

// The scout fighting, seen from rotation r (0 front, 2 side, 4 back): the
// knife raised high to stab (sequence 3), the knife thrust forward at arm's
// length (4), the arms crossed before the face (2), falling (5) and lying
// dead (12).
demo::Canvas scout_fighting(int s, int r) {
  if (s == 5) return demo::toppled(scout(r), 50.0, 1.0, 48, 56);
  if (s == 12) return demo::toppled(scout(r), 90.0, 1.0, 60, 24);
  const uint8_t skin = cube(5, 3, 2), sleeve = cube(0, 2, 1), steel = cube(5, 5, 5), edge = grey(4);
  demo::Canvas c(40, 56, 0);
  // The standing scout, moved right to leave room for the arm.
  const demo::Canvas body = scout(r);
  for (int y = 0; y < body.h; ++y)
    for (int x = 0; x < body.w; ++x)
      if (uint8_t p = body.px[static_cast<size_t>(y) * body.w + x]) c.set(x + 8, y, p);
  if (r == 2) c.rect(25, 18, 31, 21, 0);  // the bow is put away to fight
  if (s == 2) {
    c.rect(13, 12, 29, 16, sleeve);
    c.rect(15, 11, 27, 13, skin);
    return c;
  }
  if (s == 3) {
    // The arm up over the head, the knife pointing down to stab.
    const int ax = r == 4 ? 11 : 25;
    c.rect(ax, 2, ax + 4, 18, sleeve);
    c.rect(ax, 0, ax + 4, 3, skin);
    demo::blade(c, ax + 1, 3, ax + 1, 14, 2, steel, edge);
    return c;
  }
  // The thrust: the arm straight out at the chest, the blade beyond the fist.
  if (r == 2) {
    c.rect(24, 18, 33, 22, sleeve);
    c.rect(33, 18, 35, 22, skin);
    demo::blade(c, 35, 19, 39, 19, 1, steel, edge);
    c.rect(35, 20, 40, 21, steel);
  } else {
    c.rect(23, 20, 28, 30, sleeve);
    c.rect(22, 28, 28, 32, skin);
    demo::blade(c, 24, 32, 24, 40, 2, steel, edge);
  }
  return c;
}

// One goblin frame: sequence s, rotation r, frame f.
demo::Canvas goblin(int s, int r, int f) {
  demo::Canvas c(kSpriteW, kSpriteH, 0);
  const uint8_t skin = cube(1, 3 + (r & 1), 1), tunic = cube(3, 1, 0), dark = grey(3);
  int fall = 0;  // the death sequence sinks the body
  if (s == 12) fall = f * 9;
  if (s == 5) fall = f * 4;
  const int bob = (s == 0 && (f % 4) >= 2) ? 1 : 0;
  // Legs: the walk swings them by frame.
  const int swing = (s == 1 || s == 11) ? ((f % 8) < 4 ? (f % 4) - 2 : 2 - (f % 4)) * 2 : 0;
  if (fall < 30) {
    c.rect(17 + swing, 44, 22 + swing, 63, dark);
    c.rect(26 - swing, 44, 31 - swing, 63, dark);
  }
  // Body and head.
  c.rect(14, 24 + bob + fall, 34, 46 + fall / 2, tunic);
  disc(c, 24, 14 + bob + fall, 9, skin);
  // The face by rotation: both eyes, one side, the profile, an ear, none.
  const int ey = 12 + bob + fall;
  if (r == 0) {
    c.set(20, ey, grey(31));
    c.set(28, ey, grey(31));
  } else if (r == 1) {
    c.set(25, ey, grey(31));
    c.set(30, ey, grey(31));
  } else if (r == 2) {
    c.set(30, ey, grey(31));
    c.rect(32, ey + 2, 35, ey + 4, skin);  // the nose
  } else if (r == 3) {
    c.rect(15, ey - 2, 17, ey + 3, skin);
  }
  // Arms: the attack raises a club over four frames.
  const int raise = (s == 3 || s == 4) ? (f < 2 ? f * 8 : (4 - f) * 8) : 0;
  c.rect(10, 26 + fall - raise, 14, 40 + fall - raise / 2, skin);
  c.rect(34, 26 + fall, 38, 40 + fall, skin);
  if (s == 3) c.rect(6, 14 + fall - raise, 10, 30 + fall - raise, cube(2, 1, 0));
  return c;
}

struct Sequence {
  int number;
  int frames;
};
// Besides stand, walk, attack and death, the sequences the monster machines
// start: defend, the second attack, dying, idle, greeting and run.
constexpr Sequence kGoblinSequences[] = {{0, 4}, {1, 8}, {2, 4}, {3, 4}, {4, 4}, {5, 8}, {9, 4}, {10, 4}, {11, 8}, {12, 4}};

}  // namespace

DV_DEMO_STEP(60, "thing pictures") {
  demo::write_canvas(w, "things/PCX/GENTHG.pcx", generic_thing());
  demo::write_canvas(w, "things/PCX/BARREL.pcx", barrel());
  demo::write_canvas(w, "things/PCX/TORCH.pcx", torch());
  demo::write_canvas(w, "things/PCX/CHANDL.pcx", chandelier());
  demo::write_canvas(w, "things/PCX/KEY1.pcx", key());
  demo::write_canvas(w, "things/PCX/CRATE.pcx", crate());
  demo::write_canvas(w, "things/PCX/OBJ228.pcx", coins());
  demo::write_canvas(w, "things/PCX/OBJ334.pcx", potion());
  demo::write_canvas(w, "things/PCX/OBJ359.pcx", ring());
  demo::write_canvas(w, "things/PCX/OBJ387.pcx", chalice());
  for (int r : {0, 2, 4}) demo::write_canvas(w, std::string("things/PCX/SCOUTS") + kRotLetters[r] + ".pcx", scout(r));
  // The scout's fight: guard, the two attacks, falling and the corpse.
  for (int s : {2, 3, 4, 5, 12})
    for (int r : {0, 2, 4})
      demo::write_canvas(w, std::string("things/PCX/SCOUT") + kSeqLetters[s] + kRotLetters[r] + ".pcx",
                         scout_fighting(s, r));
}

DV_DEMO_STEP(61, "goblin animation") {
  for (const Sequence& s : kGoblinSequences)
    for (int r = 0; r < 5; ++r) {
      dv::FlcWriter flc(kSpriteH, kSpriteW, 140);
      for (int f = 0; f < s.frames; ++f) flc.add_frame(demo::sideways(goblin(s.number, r, f)));
      w.file(std::string("things/GOBLIN/GOBLIN") + kSeqLetters[s.number] + kRotLetters[r] + ".flc", flc.finish());
    }
}

// The captions and labels of the thing-animation viewer.
DV_DEMO_STEP(62, "thing viewer texts") {
  static const struct {
    int id;
    const char* text;
  } texts[] = {
      {2400, "Kind"},
      {2401, "Sequence"},
      {2402, "Direction"},
      {2403, "Previous"},
      {2404, "Next"},
      {2405, "Loop"},
      {2406, "Once"},
      {2407, "Close"},
      {2408, "Play all"},
      {2409, "Faster"},
      {2410, "Slower"},
      {2411, "Marker %d  Pace %d  Kind %d"},
      {2412, "Scale %d  Size %d x %d"},
  };
  for (const auto& t : texts) demo::add_text(t.id, t.text);
}

}  // namespace gen_things
