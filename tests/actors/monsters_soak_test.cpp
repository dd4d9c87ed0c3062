// A crowd of monsters of every machine on two hostile sides in a hall with
// pillars, ticked for 2000 frames with combat rounds every tenth frame,
// under five seeds: after every frame no attacker count is negative, every
// target is none or an avatar in a slot, and every body is a linked thing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "crowd_fixture.h"
#include "engine3d/fixed_math.h"
#include "engine3d/thing_index.h"
#include "platform/flc_writer.h"
#include "platform/random.h"
#include "testkit/testkit.h"

namespace {

struct Member {
  int kind, type;
};
// Every machine: gargoyles, wyverns of both forms, hellhounds and dogs,
// harpies, floor and hanging spiders, spectres and wraiths, default
// monsters, patrollers and pacified wanderers.
constexpr Member kCrowd[] = {{15, 12}, {29, 9},  {123, 9}, {32, 7}, {59, 7},  {33, 8},  {35, 6},
                             {141, 6}, {36, 11}, {37, 11}, {124, 2}, {20, 2}, {129, 1}, {138, 13}};

class MonsterSoak : public CrowdFixture, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    CrowdFixture::SetUp();
    enter_things(levelmaker::crowd_hall(), -1);
    start_crowd();
  }
  static int off_pillar(int v) {
    const int m = v % 512;
    return (m >= 208 && m <= 304) ? v + 110 : v;
  }
  int populate() {
    int made = 0;
    for (int i = 0; i < 29 * 29 && made < AVATAR_SLOTS; ++i) {
      const Member& m = kCrowd[i % (sizeof kCrowd / sizeof kCrowd[0])];
      const int x = off_pillar(40 + (i % 29) * 140), y = off_pillar(40 + (i / 29) * 140);
      const int type = m.type == 13 ? 2 : m.type;
      AvatarRecord* a = add(m.kind, x, y, (i * 37) & 255, type, 40 + (i & 1), 10 + (i % 20));
      if (!a) break;
      ++made;
      ThingRecord& t = mythings[a->thing];
      t.width = 24;
      t.height = 56;
      dv::note_thing_width(a->thing);
      if (m.type == 1) {
        char text[160];
        std::snprintf(text, sizeof text, "4\n%d %d 0 64\n%d %d 0 0\n%d %d 0 192\n%d %d 0 128\n", x, y, x + 60, y,
                      x + 60, y + 60, x, y + 60);
        FILE* f = fmemopen(text, std::strlen(text), "r");
        ReadPatrolPath(a, f);
        std::fclose(f);
      }
      if (m.type == 13) PacifyAvatar(a);
    }
    return made;
  }
  void check_frame(int frame) {
    for (int i = 0; i < AVATAR_SLOTS; ++i) {
      if (slots_[i] == -1) continue;
      const AvatarRecord* a = avatar_record(slots_[i]);
      ASSERT_NE(a, nullptr) << "frame " << frame << " slot " << i;
      ASSERT_GE(a->attackerCount, 0) << "frame " << frame << " slot " << i;
      if (a->target != -1) {
        bool held = false;
        for (int16_t h : slots_) held = held || h == a->target;
        ASSERT_TRUE(held) << "frame " << frame << " slot " << i << " target " << a->target;
      }
      ASSERT_TRUE(dv::thing_slot_ok(a->thing) && mythings[a->thing].linked()) << "frame " << frame << " slot " << i;
    }
  }
};

TEST_P(MonsterSoak, TwoThousandFramesKeepTheTablesWhole) {
  game_srand(static_cast<uint32_t>(GetParam()));
  const int made = populate();
  EXPECT_GT(made, 700);
  int dead = 0;
  for (int frame = 0; frame < 2000; ++frame) {
    tick(frame);
    check_frame(frame);
    if (HasFatalFailure()) return;
  }
  for (int16_t h : slots_)
    if (const AvatarRecord* a = avatar_record(h)) dead += a->state == AS_DEAD;
  // The crowd fought: some died.
  EXPECT_GT(dead, 0);
}

// The search over all slots, read the plain way: every slot's record, then
// its body; the first slot at the least distance.
int PlainNearestHostile(const AvatarRecord* a, const int16_t* slots) {
  if (!dv::thing_slot_ok(a->thing)) return -1;
  const ThingRecord& me = mythings[a->thing];
  int best = -1;
  int32_t best_d = 0;
  for (int i = 0; i < AVATAR_SLOTS; ++i) {
    const AvatarRecord* o = slots[i] == -1 || slots[i] == a->handle ? nullptr : avatar_record(slots[i]);
    if (!o || o->behaviourType == 10 || !dv::thing_slot_ok(o->thing) || IsAvatarOutOfAction(o) ||
        !IsHostile(a->realm, o->realm))
      continue;
    const ThingRecord& t = mythings[o->thing];
    if (!sector_can_see(me.sector, t.sector)) continue;
    const int32_t d = approx_distance(me.x, me.y, t.x, t.y);
    if (best == -1 || d < best_d) best = slots[i], best_d = d;
  }
  return best;
}

// The search keeps what it read of the slots between calls; through deaths,
// avatars destroyed and made again in freed
// slots (their handles used anew) within a frame, it answers as the plain
// scan does.
TEST_P(MonsterSoak, TheSearchAnswersAsThePlainScan) {
  game_srand(static_cast<uint32_t>(GetParam()));
  ASSERT_GT(populate(), 700);
  auto agree = [&](int frame) {
    for (int16_t h : slots_) {
      if (AvatarRecord* a = avatar_record(h)) {
        ASSERT_EQ(FindNearestHostile(a), PlainNearestHostile(a, slots_.data())) << "frame " << frame << " avatar " << h;
      }
    }
  };
  for (int frame = 0; frame < 120; ++frame) {
    tick(frame);
    if (frame % 6 == 0) {
      // A handful of avatars go, and others come in their slots at once,
      // without a tick between.
      agree(frame);
      for (int k = 0; k < 5; ++k) {
        const int slot = (frame * 7 + k * 131) % AVATAR_SLOTS;
        if (slots_[slot] == -1) continue;
        const AvatarRecord* gone = avatar_record(slots_[slot]);
        const int32_t x = mythings[gone->thing].x + 30, y = mythings[gone->thing].y;
        DestroyAvatar(slots_[slot]);
        agree(frame);
        add(124, x, y, 0, 2, 40 + (k & 1), 12);
      }
      agree(frame);
    }
    if (HasFatalFailure()) return;
  }
}

// A large random crowd on a coarse lattice (so that many bodies stand at
// equal distances), of six sides: two that fight every side, two of the
// realm map that are at peace with each other, the realm hostile to all
// and a side of its own. Every frame, after the tick, some bodies are
// thrown elsewhere in the hall (a few just outside it), some fall, some
// go and others come; then every avatar's search answers as the plain
// scan.
TEST_P(MonsterSoak, TheSearchByPlaceAnswersAsThePlainScanFrameByFrame) {
  // Each frame compares some 1.3 million pairs: two seeds are enough.
  if (GetParam() > 2) GTEST_SKIP() << "two seeds";
  game_srand(static_cast<uint32_t>(GetParam()));
  uint32_t draw = 2654435761u * static_cast<uint32_t>(GetParam());
  auto next = [&draw](int n) {
    draw = draw * 1664525u + 1013904223u;
    return static_cast<int>((draw >> 8) % static_cast<uint32_t>(n));
  };
  RealmStatus[3][4] = RealmStatus[4][3] = 5;
  RealmStatus[3][5] = RealmStatus[5][3] = 1;
  const int realms[] = {40, 41, 3, 4, 5, -2};
  auto lattice = [&next] { return off_pillar(16 + 32 * next(127)); };
  auto add_random = [&] {
    const Member& m = kCrowd[next(sizeof kCrowd / sizeof kCrowd[0])];
    return add(m.kind, lattice(), lattice(), next(256), m.type == 13 || m.type == 1 ? 2 : m.type, realms[next(6)],
               5 + next(20));
  };
  int made = 0;
  while (made < AVATAR_SLOTS - 20 && add_random()) ++made;
  ASSERT_GT(made, 700);
  auto agree = [&](int frame) {
    for (int16_t h : slots_)
      if (AvatarRecord* a = avatar_record(h)) {
        ASSERT_EQ(FindNearestHostile(a), PlainNearestHostile(a, slots_.data())) << "frame " << frame << " avatar " << h;
      }
  };
  const int frames = testkit::kSanitized ? 20 : 100;
  for (int frame = 0; frame < frames; ++frame) {
    tick(frame);
    agree(frame);
    for (int k = 0; k < 12; ++k) {
      AvatarRecord* a = avatar_record(slots_[static_cast<size_t>(next(AVATAR_SLOTS))]);
      if (!a) continue;
      const bool outside = next(4) == 0;
      const int x = outside ? (next(2) ? -40 : 4140) : lattice(), y = lattice();
      place_thing(a->thing, x, y, mythings[a->thing].z, mythings[a->thing].facing);
    }
    for (int k = 0; k < 3; ++k) {
      if (AvatarRecord* a = avatar_record(slots_[static_cast<size_t>(next(AVATAR_SLOTS))])) a->state = AS_DEAD;
      const int slot = next(AVATAR_SLOTS);
      if (slots_[static_cast<size_t>(slot)] != -1) DestroyAvatar(slots_[static_cast<size_t>(slot)]);
      add_random();
    }
    agree(frame);
    if (HasFatalFailure()) return;
  }
}

// The blocking search of a moving body over the whole table in its order,
// read the plain way: the first solid thing with a picture in a sector the
// body's can see, not lying dead, within the two radii and overlapping the
// body's height; then its push on the delta.
int32_t PlainThingBlocking(MovingBody& body, MoveDelta& delta, int32_t length) {
  body.hitMark = 0;
  body.hitThing = -1;
  const int32_t bx = body.x >> 8, by = body.y >> 8;
  for (int32_t i = 0; i < thingPeak && i < MAX_THINGS; ++i) {
    const ThingRecord& t = mythings[i];
    if (i == body.thing || !t.linked() || !thing_is_solid(i) || t.picture == -1 ||
        !sector_can_see(t.sector, body.sector) || t.sequence() == 12)
      continue;
    const int32_t d = approx_distance(bx, by, t.x, t.y);
    int32_t r, top;
    if (thing_is_human_figure(i)) {
      r = t.width / 4;
      top = t.z + t.height - t.height / 4;
    } else {
      r = t.width / 2;
      top = t.z + t.height;
    }
    if (body.width / 2 + r <= d || body.z + body.height <= t.z || top <= body.z) continue;
    const int32_t up = top - body.z, down = body.z + body.height - t.z;
    if (up > 0 && r > up && ((thing_can_be_climbed(i) && body.height / 2 > up) || body.flying)) {
      if (!thing_hangs_from_ceiling(i)) delta.dz += up < length ? up : length;
    } else if (r > down && body.flying) {
      delta.dz -= down < length ? down : length;
    } else {
      int32_t p = r < length ? r : length;
      const int32_t rel = (approx_angle_to(bx, by, t.x, t.y, 6) - body.facing) & 255;
      if (rel <= 128) p = -p;
      const int32_t m = approx_angle_to(0, 0, delta.dx >> 8, delta.dy >> 8, 6);
      const int32_t f = body.facing & 255;
      const bool reverse = (f > 64 && f < 192 && delta.dy < 0) || ((f < 64 || f > 192) && delta.dy > 0);
      int32_t vx = p * 256, vy = 0;
      rotate_vector(vx, vy, reverse ? -m : m);
      delta.dx += vx;
      delta.dy += vy;
    }
    body.hitThing = i;
    body.hitMark = MOVE_THING;
    return t.kind;
  }
  return 0;
}

// The blocking search reads the things filed near a moving body; over
// thousands of frames of the fighting crowd (the bodies of every width,
// some thrown elsewhere in the hall or just outside it, some gone and
// others come, some growing wide), the bodies the avatars move with and
// probes of every size, flying or walking, anywhere in the hall and around
// it, meet what the plain reading of the whole table meets: the same
// thing, code, mark and push.
TEST_P(MonsterSoak, TheBlockingSearchByPlaceAnswersAsThePlainScanFrameByFrame) {
  if (GetParam() > 3) GTEST_SKIP() << "three seeds";
  // The crowd's kinds get a standing figure (a thing without a picture
  // blocks nothing): a frame stored sideways, 56 high and 24 wide.
  for (const int kind : {15, 29, 123, 32, 59, 33, 35, 141, 36, 37, 124, 20, 129, 138}) {
    const std::string stem = thing_type_name(kind);
    dv::FlcWriter flc(56, 24, 70);
    flc.add_frame(std::vector<uint8_t>(56 * 24, 3));
    ASSERT_EQ(testkit::run("mkdir -p '" + path("things/" + stem) + "'"), 0);
    testkit::write_file(path("things/" + stem + "/" + stem + "S0.flc"), flc.finish());
  }
  game_srand(static_cast<uint32_t>(GetParam()));
  uint32_t draw = 2246822519u * static_cast<uint32_t>(GetParam());
  auto next = [&draw](int n) {
    draw = draw * 1664525u + 1013904223u;
    return static_cast<int>((draw >> 8) % static_cast<uint32_t>(n));
  };
  ASSERT_GT(populate(), 700);
  int pictured = 0;
  for (int i = 0; i < MAX_THINGS; ++i) pictured += mythings[i].linked() && mythings[i].picture != -1;
  ASSERT_GT(pictured, 700);
  long compared = 0, blocked = 0;
  auto agree = [&](MovingBody body, MoveDelta delta, int32_t length, int frame) {
    MovingBody plain_body = body;
    MoveDelta plain_delta = delta;
    const int32_t want = PlainThingBlocking(plain_body, plain_delta, length);
    const int32_t got = check_thing_blocking(body, delta, length);
    ++compared;
    blocked += plain_body.hitThing != -1;
    ASSERT_EQ(got, want) << "frame " << frame << " at " << (body.x >> 8) << "," << (body.y >> 8);
    ASSERT_EQ(body.hitThing, plain_body.hitThing) << "frame " << frame;
    ASSERT_EQ(body.hitMark, plain_body.hitMark) << "frame " << frame;
    ASSERT_EQ(delta.dx, plain_delta.dx) << "frame " << frame;
    ASSERT_EQ(delta.dy, plain_delta.dy) << "frame " << frame;
    ASSERT_EQ(delta.dz, plain_delta.dz) << "frame " << frame;
  };
  const int frames = testkit::kSanitized ? 300 : 2000;
  const int per_frame = testkit::kSanitized ? 12 : 48;
  for (int frame = 0; frame < frames; ++frame) {
    tick(frame);
    // The avatars' own bodies, moving at their run speed toward their
    // targets (or anywhere).
    for (int k = 0; k < per_frame; ++k) {
      AvatarRecord* a = avatar_record(slots_[static_cast<size_t>(next(AVATAR_SLOTS))]);
      if (!a || !dv::thing_slot_ok(a->thing)) continue;
      const ThingRecord& t = mythings[a->thing];
      const AvatarRecord* target = avatar_record(a->target);
      const int angle =
          target ? approx_angle_to(t.x, t.y, mythings[target->thing].x, mythings[target->thing].y, 3) : next(256);
      const MovingBody body = AvatarMovingBody(a, angle);
      int32_t vx = 0, vy = (1 + next(24)) << 8;
      rotate_vector(vx, vy, -angle);
      agree(body, {vx, vy, 0}, 1 + next(30), frame);
      if (HasFatalFailure()) return;
    }
    // Probes of every width and height, on the ground or in the air,
    // anywhere in the hall and a little outside it.
    for (int k = 0; k < per_frame / 4; ++k) {
      MovingBody probe = body_at(next(4300) - 100, next(4300) - 100, next(3) ? 0 : next(200), next(256),
                                 next(5) ? next(80) : next(400), 8 + next(120));
      probe.flying = next(3) == 0;
      agree(probe, {(next(64) - 32) << 8, (next(64) - 32) << 8, 0}, 1 + next(60), frame);
      if (HasFatalFailure()) return;
    }
    // Bodies thrown elsewhere (a few just outside the hall), and now and
    // then one grown very wide or shrunk; some go and others come.
    for (int k = 0; k < 4; ++k) {
      AvatarRecord* a = avatar_record(slots_[static_cast<size_t>(next(AVATAR_SLOTS))]);
      if (!a) continue;
      const bool outside = next(6) == 0;
      const int x = outside ? (next(2) ? -60 : 4160) : off_pillar(16 + next(4060)), y = off_pillar(16 + next(4060));
      place_thing(a->thing, x, y, mythings[a->thing].z, mythings[a->thing].facing);
    }
    if (frame % 25 == 0) {
      AvatarRecord* a = avatar_record(slots_[static_cast<size_t>(next(AVATAR_SLOTS))]);
      if (a) {
        mythings[a->thing].width = static_cast<int16_t>(next(4) ? 8 + next(40) : 300 + next(300));
        dv::note_thing_width(a->thing);
      }
    }
    if (frame % 10 == 0) {
      const int slot = next(AVATAR_SLOTS);
      if (slots_[static_cast<size_t>(slot)] != -1) DestroyAvatar(slots_[static_cast<size_t>(slot)]);
      add(124, off_pillar(16 + next(4060)), off_pillar(16 + next(4060)), next(256), 2, 40 + next(2), 12);
    }
  }
  // The comparison met things in the way often.
  EXPECT_GT(blocked, compared / 20) << blocked << " of " << compared;
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonsterSoak, ::testing::Values(1, 2, 3, 4, 5));

}  // namespace
