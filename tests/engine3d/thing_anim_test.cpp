// Thing graphics: play modes looped, cycled and once, rotation fill, a
// rotation change keeping the frame, the choice between FLC and PCX files,
// the generic-thing fallback, the battle substitution and shared sequences,
// damaged FLC data, and the demo level's things with their pictures.
#include "platform/flc_writer.h"
#include "platform/app.h"
#include "things_fixture.h"
#include "ui/bitmap.h"

namespace {

constexpr int kW = 16, kH = 12;  // FLC width (column length) and height (columns)

// An FLC of n frames whose pixel 1 holds the frame number + 1 (pixel 0
// stays free for the marker scan) and whose last pixel holds `tag`.
std::vector<uint8_t> numbered_flc(int n, uint8_t tag = 0) {
  dv::FlcWriter w(kW, kH, 70);
  for (int f = 0; f < n; ++f) {
    std::vector<uint8_t> px(kW * kH, 3);
    px[1] = static_cast<uint8_t>(f + 1);
    px.back() = tag;
    w.add_frame(px);
  }
  return w.finish();
}

class ThingAnim : public ThingsFixture {
 protected:
  // things/GOBLIN/GOBLIN<s><r>.flc
  void put_flc(int s, int r, const std::vector<uint8_t>& bytes) {
    const std::string dir = path("things/GOBLIN");
    testkit::run("mkdir -p '" + dir + "'");
    testkit::write_file(dir + "/GOBLIN" + ANIM_SEQ_LETTERS[s] + ANIM_ROT_LETTERS[r] + ".flc", bytes);
  }
  MemHandle started(int s, int r) {
    const MemHandle o = new_anim_object(ANIM_FLC, KIND_DEMO_CREATURE);
    EXPECT_GT(o, 0);
    load_flc_sequence(o, KIND_DEMO_CREATURE, s, r);
    EXPECT_EQ(begin_anim_sequence(o, s * 5 + r), 0);
    return o;
  }
  static const AnimObject& obj(MemHandle o) { return *static_cast<AnimObject*>(MemDeref(o)); }
  static int shown(MemHandle bitmap) {
    const auto* b = static_cast<const BitmapHeader*>(MemDeref(bitmap));
    return b ? bitmap_pixels(b)[1] - 1 : -1;
  }
  static int tag_of(MemHandle bitmap) {
    const auto* b = static_cast<const BitmapHeader*>(MemDeref(bitmap));
    return b ? bitmap_pixels(b)[kW * kH - 1] : -1;
  }
  static const AnimIndex& index_of(MemHandle o) { return *static_cast<AnimIndex*>(MemDeref(obj(o).index)); }
};

TEST_F(ThingAnim, PlayModesLoopedCycledAndOnce) {
  put_flc(0, 0, numbered_flc(8));
  const struct {
    const char* what;
    uint8_t mode;
    std::vector<int> frames;
  } cases[] = {
      {"looped", PLAY_LOOPED, {1, 2, 3, 4, 5, 6, 7, 1, 2}},
      {"cycled", PLAY_CYCLED, {1, 2, 3, 4, 5, 6, 7, 0, 1}},
      {"once", PLAY_ONCE, {1, 2, 3, 4, 5, 6, 7, 7, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MemHandle o = started(0, 0);
    EXPECT_EQ(+obj(o).frameCount, 8);
    EXPECT_EQ(shown(+obj(o).frameBitmap), 0);
    uint8_t mode = c.mode;
    std::vector<int> got;
    for (size_t i = 0; i < c.frames.size(); ++i) got.push_back(shown(NextAnimFrame(o, 0, 0, &mode, -1)));
    EXPECT_EQ(got, c.frames);
    EXPECT_EQ(mode & 0xC0, c.mode & 0xC0);
    free_anim_object(o);
  }
}

TEST_F(ThingAnim, AFrozenSequenceHoldsItsFrameAcrossRotations) {
  for (int r = 0; r < 5; ++r) put_flc(1, r, numbered_flc(8, static_cast<uint8_t>(100 + r)));
  const MemHandle o = started(1, 0);
  uint8_t mode = PLAY_LOOPED;
  for (int i = 0; i < 5; ++i) NextAnimFrame(o, 1, 0, &mode, -1);
  ASSERT_EQ(+obj(o).frame, 5);
  // Turning at frame 5 goes on at frame 5 of the new rotation.
  load_flc_sequence(o, KIND_DEMO_CREATURE, 1, 2);
  load_flc_sequence(o, KIND_DEMO_CREATURE, 1, 4);
  MemHandle b = NextAnimFrame(o, 1, 2, &mode, -1);
  EXPECT_EQ(shown(b), 5);
  EXPECT_EQ(tag_of(b), 102);
  // Frozen (mode 0) on frame 3: shown from every rotation.
  uint8_t frozen = 0;
  b = NextAnimFrame(o, 1, 4, &frozen, 3);
  EXPECT_EQ(shown(b), 3);
  EXPECT_EQ(tag_of(b), 104);
  frozen = 0;  // the drawing step clears the mode of a frozen thing each time
  b = NextAnimFrame(o, 1, 4, &frozen, 3);
  EXPECT_EQ(shown(b), 3);
  free_anim_object(o);
}

TEST_F(ThingAnim, MissingRotationsAreFilledFromTheirNeighbours) {
  const struct {
    const char* what;
    std::vector<int> present;
    int asked;               // a rotation without a file
    std::vector<int> shows;  // the file each rotation shows
  } cases[] = {
      {"rotations 0 and 2", {0, 2}, 1, {0, 0, 2, 2, 2}},
      {"rotation 3 only", {3}, 0, {3, 3, 3, 3, 3}},
      {"rotations 1 and 4", {1, 4}, 0, {1, 1, 1, 1, 4}},
  };
  int seq = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int r : c.present) put_flc(seq, r, numbered_flc(2, static_cast<uint8_t>(100 + r)));
    const MemHandle o = new_anim_object(ANIM_FLC, KIND_DEMO_CREATURE);
    load_flc_sequence(o, KIND_DEMO_CREATURE, seq, c.asked);
    const AnimIndex& idx = index_of(o);
    for (int r = 0; r < 5; ++r) {
      ASSERT_GT(idx.slot[seq * 5 + r], 0) << r;
      EXPECT_EQ(begin_anim_sequence(o, seq * 5 + r), 0);
      EXPECT_EQ(tag_of(+obj(o).frameBitmap), 100 + c.shows[r]) << r;
    }
    free_anim_object(o);
    ++seq;
  }
}

TEST_F(ThingAnim, ThingsGetAnimationsPicturesOrTheGenericThing) {
  put_flc(0, 0, numbered_flc(4));
  put_picture("GENTHG", 10, 20);
  put_picture("BARREL", 32, 64);
  enter_things(levelmaker::demo_level(), -1);
  // The goblin (FLC), a barrel (still picture), an unknown kind, a kind
  // with no picture of its own.
  const int32_t g = add_thing(KIND_DEMO_CREATURE, 100, 100, 0);
  ASSERT_GE(g, 0);
  EXPECT_NE(+mythings[g].anim, -1);
  EXPECT_EQ(+mythings[g].picture, +obj(mythings[g].anim).frameBitmap);
  EXPECT_EQ(+mythings[g].playMode, PLAY_LOOPED);
  EXPECT_EQ(+mythings[g].height, kW);
  EXPECT_EQ(+mythings[g].width, kH);
  const int32_t b = add_thing(150, 100, 100, 0);
  EXPECT_EQ(+mythings[b].anim, -1);
  EXPECT_EQ(+mythings[b].height, 64);
  const int32_t u = add_thing(700, 100, 100, 0);
  EXPECT_EQ(+mythings[u].kind, 700);
  EXPECT_EQ(+mythings[u].height, 20);
  const int32_t n = add_thing(151, 100, 100, 0);
  EXPECT_EQ(+mythings[n].height, 20);
  // Another thing of the kind shares the index and its files.
  const int32_t g2 = add_thing(KIND_DEMO_CREATURE, 100, 100, 0);
  EXPECT_EQ(+obj(mythings[g2].anim).index, +obj(mythings[g].anim).index);
  // Changing kind: the goblin becomes a barrel, the barrel a goblin.
  change_thing_type(g, 150);
  EXPECT_EQ(+mythings[g].kind, 150);
  EXPECT_EQ(+mythings[g].anim, -1);
  EXPECT_EQ(+mythings[g].height, 64);
  change_thing_type(b, KIND_DEMO_CREATURE);
  EXPECT_NE(+mythings[b].anim, -1);
  // The controls.
  start_anim_once(g2, 3);
  EXPECT_EQ(+mythings[g2].sequence(), 3);
  EXPECT_EQ(+mythings[g2].playMode, PLAY_ONCE);
  freeze_thing_anim(g2, 0, 2);
  EXPECT_TRUE(+mythings[g2].flag(TW_FROZEN));
  EXPECT_EQ(+obj(mythings[g2].anim).current, -1);
  EXPECT_EQ(+obj(mythings[g2].anim).frame, 2);
  start_anim_looped(g2, 0);
  EXPECT_FALSE(+mythings[g2].flag(TW_FROZEN));
  free_thing(g2);
  EXPECT_EQ(+mythings[g2].anim, -1);
}

TEST_F(ThingAnim, GraphicKindByFilesPrefersTheFlc) {
  std::vector<ThingKindRecord> table(TTypes, TTypes + TTYPE_ROWS);
  table[KIND_DEMO_CREATURE].flagD = 0;  // decided by the files
  register_ttypes(table.data(), TTYPE_ROW_SIZE, TTYPE_ROWS);
  put_flc(0, 0, numbered_flc(2));
  put_picture("GOBLINS0", 8, 8);
  enter_things(levelmaker::demo_level(), -1);
  const int32_t g = add_thing(KIND_DEMO_CREATURE, 100, 100, 0);
  ASSERT_NE(+mythings[g].anim, -1);
  EXPECT_EQ(+obj(mythings[g].anim).graphicKind, ANIM_FLC);
}

TEST_F(ThingAnim, PcxSequencesShowOnePicturePerRotation) {
  put_picture("SCOUTS0", 10, 30, 4);
  put_picture("SCOUTS5", 10, 30, 5);
  enter_things(levelmaker::demo_level(), -1);
  const int32_t s = add_thing(KIND_DEMO_PCX_FIGURE, 100, 100, 0);
  ASSERT_NE(+mythings[s].anim, -1);
  EXPECT_EQ(+obj(mythings[s].anim).graphicKind, ANIM_PCX);
  EXPECT_EQ(+mythings[s].height, 30);
  const MemHandle o = mythings[s].anim;
  load_pcx_sequence(o, KIND_DEMO_PCX_FIGURE, 0, 1);  // a rotation without its own picture
  const MemHandle r1 = NextPCXFrame(o, 0, 1), r2 = NextPCXFrame(o, 0, 2), r4 = NextPCXFrame(o, 0, 4);
  EXPECT_EQ(r1, index_of(o).slot[0]);
  EXPECT_EQ(r2, index_of(o).slot[2]);
  EXPECT_EQ(r4, r2);
  EXPECT_NE(r2, r1);
  // Freeing the figure leaves the kind's pictures alone.
  free_thing(s);
  EXPECT_NE(MemDeref(r2), nullptr);
}

TEST_F(ThingAnim, BattleSubstitutesAndSharedSequences) {
  EXPECT_EQ(resolve_thing_type(26), 26);
  fBattleActive = 1;
  EXPECT_EQ(resolve_thing_type(26), 634);
  EXPECT_EQ(resolve_thing_type(56), 644);
  EXPECT_EQ(resolve_thing_type(17), 629);  // an alias comes first
  EXPECT_EQ(shared_sequence(2), 3);
  fBattleActive = 0;
  EXPECT_EQ(shared_sequence(2), 2);
  EXPECT_EQ(shared_sequence(1), 11);
  EXPECT_EQ(shared_sequence(4), 3);
  EXPECT_EQ(shared_sequence(7), 7);
  // In ultra-low memory sequence 1 ('W') is shown with the files of 11.
  put_flc(11, 0, numbered_flc(3, 111));
  put_flc(11, 2, numbered_flc(3, 112));
  put_flc(11, 4, numbered_flc(3, 114));
  fUltraLowMemory = 1;
  const MemHandle o = new_anim_object(ANIM_FLC, KIND_DEMO_CREATURE);
  load_flc_sequence(o, KIND_DEMO_CREATURE, 1, 3);
  fUltraLowMemory = 0;
  ASSERT_EQ(begin_anim_sequence(o, 1 * 5 + 3), 0);
  EXPECT_EQ(tag_of(+obj(o).frameBitmap), 112);
  ASSERT_EQ(begin_anim_sequence(o, 1 * 5 + 0), 0);
  EXPECT_EQ(tag_of(+obj(o).frameBitmap), 111);
  free_anim_object(o);
}

TEST_F(ThingAnim, DamagedFlcDataIsReadWithinItsBounds) {
  // The header claims 8 frames; the data holds 3.
  std::vector<uint8_t> flc = numbered_flc(8);
  std::vector<uint8_t> short_flc = numbered_flc(3);
  short_flc[6] = 8;
  put_flc(0, 0, short_flc);
  MemHandle o = started(0, 0);
  uint8_t mode = PLAY_LOOPED;
  for (int i = 0; i < 6; ++i) NextAnimFrame(o, 0, 0, &mode, -1);
  EXPECT_LE(+obj(o).frame, 2);
  EXPECT_EQ(+obj(o).frameCount, 2);
  free_anim_object(o);
  // A first-frame offset beyond 100000 is refused.
  flc[80] = 0xA1;
  flc[81] = 0x86;
  flc[82] = 0x01;
  put_flc(2, 0, flc);
  o = new_anim_object(ANIM_FLC, KIND_DEMO_CREATURE);
  load_flc_sequence(o, KIND_DEMO_CREATURE, 2, 0);
  EXPECT_EQ(begin_anim_sequence(o, 10), -1);
  free_anim_object(o);
  // A truncated file: frames past its end are never read.
  std::vector<uint8_t> cut = numbered_flc(8);
  cut.resize(cut.size() - 40);
  cut[0] = static_cast<uint8_t>(cut.size() & 0xFF);
  cut[1] = static_cast<uint8_t>(cut.size() >> 8);
  put_flc(3, 0, cut);
  o = started(3, 0);
  for (int i = 0; i < 12; ++i) NextAnimFrame(o, 3, 0, &mode, -1);
  EXPECT_LT(+obj(o).frame, 8);
  free_anim_object(o);
}

TEST_F(ThingAnim, TheDemoLevelsThingsHaveTheirGraphics) {
  ASSERT_EQ(testkit::run("cp -r '" + testkit::demo_dir() + "/things' '" + dir_ + "/'"), 0);
  ASSERT_EQ(testkit::run("cp '" + testkit::demo_dir() + "/wads/demo1.wad' '" + dir_ + "/wads/'"), 0);
  ASSERT_EQ(enter("wads\\demo1.wad"), "");
  init_things(-1);
  int goblins = 0, scouts = 0, stills = 0, generic = 0, landings = 0;
  for (int32_t i = 0; i < thingPeak; ++i) {
    const ThingRecord& t = mythings[i];
    if (!t.linked()) continue;
    SCOPED_TRACE(t.kind);
    EXPECT_GT(t.picture, 0);
    EXPECT_GT(t.height, 0);
    if (t.kind == KIND_DEMO_CREATURE) {
      ++goblins;
      ASSERT_NE(t.anim, -1);
      const AnimObject& o = obj(t.anim);
      EXPECT_EQ(o.graphicKind, ANIM_FLC);
      EXPECT_EQ(o.frameCount, 4);
      const auto* b = static_cast<const BitmapHeader*>(MemDeref(o.frameBitmap));
      EXPECT_EQ(b->kind, 6);     // the marker colour 253
      EXPECT_EQ(b->marker, 24);  // the middle column
      EXPECT_EQ(t.height, 64 * 5 / 6);
      EXPECT_EQ(t.width, 48 * 5 / 6);
    } else if (t.kind == KIND_DEMO_PCX_FIGURE) {
      ++scouts;
      EXPECT_NE(t.anim, -1);
    } else if (t.kind == GENTHING) {
      ++generic;
    } else if (t.kind == KIND_TELEPORT_DEST) {
      // The teleport's landing spot shows the demo's rune ring (40 x 30),
      // not the generic thing's square.
      ++landings;
      EXPECT_EQ(t.anim, -1);
      const auto* b = static_cast<const BitmapHeader*>(MemDeref(t.picture));
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(std::min<int>(b->width, b->height), 30);
      EXPECT_EQ(std::max<int>(b->width, b->height), 40);
    } else {
      ++stills;
      EXPECT_EQ(t.anim, -1);
    }
  }
  EXPECT_EQ(goblins, 1);
  EXPECT_EQ(scouts, 1);
  EXPECT_EQ(generic, 1);
  EXPECT_EQ(landings, 1);
  EXPECT_EQ(stills, 8);  // with the treasure room's coins, potion and ring
  // The goblin walks: every sequence and rotation of the demo has its file.
  const int32_t g = [] {
    for (int32_t i = 0; i < thingPeak; ++i)
      if (mythings[i].kind == KIND_DEMO_CREATURE) return i;
    return -1;
  }();
  start_anim_looped(g, 1);
  uint8_t mode = mythings[g].playMode;
  for (int r = 0; r < 5; ++r) {
    load_flc_sequence(mythings[g].anim, KIND_DEMO_CREATURE, 1, r);
    EXPECT_NE(NextAnimFrame(+mythings[g].anim, 1, r, &mode, -1), -1);
  }
}

}  // namespace
