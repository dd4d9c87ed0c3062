// Screen regions: hit tests, key dispatch across layers, bindings, the
// table limits and tooltips on the game clock.
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/timers.h"
#include "testkit/testkit.h"
#include "ui/menu_fixture.h"
#include "ui/menu.h"
#include "ui/draw.h"
#include "ui/panels.h"
#include "ui/regions.h"
#include "ui/ui_hooks.h"
#include "platform/services/sound.h"
#include "testkit/service_bases.h"

namespace {

std::vector<std::pair<intptr_t, intptr_t>> g_calls;
intptr_t record(intptr_t a, intptr_t b) {
  g_calls.emplace_back(a, b);
  return 0;
}
intptr_t record2(intptr_t a, intptr_t b) {
  g_calls.emplace_back(a + 1000, b);
  return 0;
}
std::vector<int32_t> g_sounds;
struct SoundRecorder : testkit::SoundBase {
  int32_t play(int32_t id, int32_t, int32_t) override {
    g_sounds.push_back(id);
    return 0;
  }
} g_sound_recorder;

class RegionTable : public menutest::UiInstall {
 protected:
  void SetUp() override {
    UiInstall::SetUp();
    g_calls.clear();
    g_sounds.clear();
    set_sound(&g_sound_recorder);
  }
  void TearDown() override {
    set_sound(nullptr);
    UiInstall::TearDown();
  }

  static void click(int x, int y) {
    iMouseX = x;
    iMouseY = y;
    fMouseClick = 1;
  }
  static void press(int vk, int times = 1) { KeyTable[vk] = static_cast<uint8_t>(0x80 | times); }
  static void to_tick(uint32_t t) {
    while (get_ticks() < t) host::headless()->advance_ms(55);
  }
};

TEST_F(RegionTable, ClicksCountOnlyStrictlyInside) {
  add_region(10, 20, 30, 40, 0, record, 1, 2, 0, -1);
  struct Case {
    int x, y;
    bool fires;
  } cases[] = {{10, 30, false}, {11, 30, true}, {39, 30, true}, {40, 30, false},
               {20, 20, false}, {20, 21, true}, {20, 59, true}, {20, 60, false}};
  for (const Case& c : cases) {
    g_calls.clear();
    click(c.x, c.y);
    EXPECT_EQ(dispatch_regions(), c.fires ? 1 : 0) << c.x << "," << c.y;
    EXPECT_EQ(g_calls.size(), c.fires ? 1u : 0u);
  }
  g_calls.clear();
  click(11, 21);
  dispatch_regions();
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0], std::make_pair(intptr_t{1}, intptr_t{2}));
  EXPECT_EQ(g_sounds.front(), 8010);
}

TEST_F(RegionTable, HigherRegionTakesEveryPressOfASharedKey) {
  bind_key('K', record, 1, 0);
  bind_key('K', record2, 2, 0);
  press('K', 3);
  EXPECT_EQ(dispatch_regions(), 1);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].first, 1002);
  EXPECT_EQ(KeyTable['K'] & 0x3F, 0);
  EXPECT_EQ(dispatch_regions(), 0);
}

TEST_F(RegionTable, PushedLayerHidesLowerKeysUntilPopped) {
  bind_key('A', record, 7, 0);
  add_region(0, 0, 100, 100, 0, record, 8, 0, 0, -1);
  push_region_layer();
  bind_key('B', record2, 9, 0);
  press('A');
  click(50, 50);
  EXPECT_EQ(dispatch_regions(), 0);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(KeyTable['A'] & 0x3F, 1) << "the press stays untaken";
  pop_region_layer();
  EXPECT_EQ(count_regions(), 2);
  EXPECT_EQ(dispatch_regions(), 1);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].first, 8) << "the higher region of the layer is looked at first";
}

TEST_F(RegionTable, DisabledRegionsNeitherFireNorShowTooltipsButCount) {
  add_region(0, 0, 100, 100, 'X', record, 0, 0, 42, 5);
  enable_regions(42, 0);
  press('X');
  click(50, 50);
  EXPECT_EQ(dispatch_regions(), 0);
  EXPECT_EQ(count_regions(), 1);
  to_tick(10);
  update_tooltip();
  to_tick(20);
  update_tooltip();
  EXPECT_EQ(iTooltipSlot, -1);
  enable_regions(42, 1);
  EXPECT_EQ(dispatch_regions(), 1);
}

TEST_F(RegionTable, RebindHandsBackTheOldBindingAndUnbindsWhatItBound) {
  RegionBinding old;
  rebind_key('Q', record, 1, 2, &old);
  EXPECT_EQ(old.handler, nullptr);
  EXPECT_EQ(count_regions(), 1);
  RegionBinding older;
  rebind_key('Q', record2, 3, 4, &older);
  EXPECT_EQ(older.handler, &record);
  EXPECT_EQ(older.data1, 1);
  EXPECT_EQ(count_regions(), 1);
  rebind_key('Q', old.handler, old.data1, old.data2, nullptr);
  EXPECT_EQ(count_regions(), 0);
  unbind_key('Q', &old);
  EXPECT_EQ(old.handler, nullptr);
}

TEST_F(RegionTable, SearchesByHandlerKeyAndRectangle) {
  add_region(5, 5, 10, 10, 'A', record, 0, 0, 0, -1);
  add_region(5, 5, 10, 10, 'B', record2, 0, 0, 0, -1);
  add_region(30, 5, 10, 10, 'C', record, 0, 0, 0, -1);
  EXPECT_EQ(set_region_handler(record, 0, 5, 5, record2, 'Z', 11, 12, REGION_SCOPE_LIVE), 1);
  EXPECT_EQ(Regions[0].key, 'Z');
  EXPECT_EQ(Regions[0].data1, 11);
  EXPECT_EQ(Regions[2].key, 'C') << "another position is left alone";
  EXPECT_EQ(del_region_at(record2, 5, 5, 10, 10, REGION_SCOPE_LIVE), 1);
  EXPECT_EQ(count_regions(), 1);
  del_regions(nullptr, 'C');
  EXPECT_EQ(count_regions(), 0);
  EXPECT_EQ(set_region_tooltip(record, 0, 5, 5, 3, REGION_SCOPE_ALL), 0);
}

TEST_F(RegionTable, LayerStackStopsAtFifteen) {
  bind_key('A', record, 0, 0);
  for (int i = 0; i < 20; ++i) {
    push_region_layer();
    bind_key('B', record, i, 0);
  }
  EXPECT_EQ(iRegionLayer, 14);
  EXPECT_EQ(count_regions(), 21);
  pop_region_layer();
  EXPECT_EQ(count_regions(), 14) << "the regions added after the 15th layer vanish with it";
  for (int i = 0; i < 20; ++i) pop_region_layer();
  EXPECT_EQ(iRegionLayer, 0);
  EXPECT_EQ(count_regions(), 1);
}

TEST_F(RegionTable, LimitsAreFatalWithTheirTexts) {
  auto message = [](auto fn) {
    try {
      fn();
    } catch (const dv::FatalError& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_NE(message([] { add_region(0, 0, 1, 1, 0, nullptr, 0, 0, 0, -1); }).find("Bad function in add_region"),
            std::string::npos);
  EXPECT_NE(message([] {
              for (int i = 0; i <= MAX_REGIONS; ++i) bind_key(i + 1, record, 0, 0);
            }).find("Exceded max regions creating region"),
            std::string::npos);
  del_all_regions();
  const int r = add_region(0, 0, 1, 1, 0, record, 0, 0, 0, -1);
  EXPECT_NE(message([r] {
              for (int i = 0; i <= MAX_TOOLTIPS; ++i) add_tooltip(r, 1);
            }).find("Exceded max regions adding tooltip"),
            std::string::npos);
}

TEST_F(RegionTable, TooltipComesUpStays50TicksAndWaitsForThePointerToLeave) {
  add_region(100, 100, 50, 20, 0, record, 0, 0, 0, 7);
  to_tick(100);
  iMouseX = 10, iMouseY = 10;
  update_tooltip();
  EXPECT_EQ(tTooltipRest, 1u);
  iMouseX = 120, iMouseY = 110;
  update_tooltip();  // from empty space the box comes up at once
  const uint32_t shown = get_ticks();
  EXPECT_EQ(iTooltipSlot, Regions[0].tooltip);
  EXPECT_EQ(tTooltipShown, shown);
  to_tick(shown + 50);
  update_tooltip();
  EXPECT_EQ(tTooltipShown, shown);
  to_tick(shown + 51);
  update_tooltip();
  EXPECT_EQ(tTooltipShown, 0u) << "expired";
  to_tick(shown + 80);
  update_tooltip();
  EXPECT_EQ(tTooltipShown, 0u) << "no return while the pointer stays";
  iMouseX = 10;
  update_tooltip();
  EXPECT_EQ(iTooltipSlot, -1);
  iMouseX = 120;
  update_tooltip();
  EXPECT_NE(tTooltipShown, 0u) << "back after the pointer left and came in";
}

// The box lies over every presented frame, never in the back buffer: a
// screen repainting under it keeps it for its 50 ticks, and a layer pushed
// over it (a question) hides it at once.
TEST_F(RegionTable, TheBoxStaysOverRepaintsForItsTimeAndGoesUnderAQuestion) {
  put_texts({{7, "Take no action this round"}});
  add_region(100, 100, 50, 20, 0, record, 0, 0, 0, 7);
  to_tick(100);
  iMouseX = 10, iMouseY = 10;
  update_tooltip();
  iMouseX = 120, iMouseY = 110;
  update_tooltip();
  const uint32_t shown = get_ticks();
  ASSERT_NE(tTooltipShown, 0u);
  // A pixel of the box's ground, just inside its frame at (108, 108).
  const int at = 109 * SCREEN_W + 109;
  const auto& frame = host::headless()->last_frame();
  struct Step {
    uint32_t tick;
    bool question;
    bool box;
  } steps[] = {{shown, false, true}, {shown + 30, false, true}, {shown + 50, false, true}, {shown + 51, false, false}};
  for (const Step& s : steps) {
    to_tick(s.tick);
    fill_back_buffer(static_cast<int>(s.tick % 7) + 1);  // the screen repaints
    update_tooltip();
    present_frame();
    EXPECT_EQ(frame[at] == 223, s.box) << "tick " << s.tick - shown;
    EXPECT_NE(BackBuffer[at], 223) << "the box never stays in the back buffer";
  }
  // Up again once the pointer left and came back; a question pushes its
  // layer over it.
  iMouseX = 10;
  update_tooltip();
  iMouseX = 120;
  update_tooltip();
  present_frame();
  ASSERT_EQ(frame[at], 223);
  push_region_layer();
  add_region(200, 200, 80, 20, 'O', record, 0, 0, 0, -1);
  present_frame();
  EXPECT_NE(frame[at], 223) << "hidden as soon as the layer is pushed";
  update_tooltip();
  EXPECT_EQ(tTooltipShown, 0u);
  pop_region_layer();
  present_frame();
  EXPECT_NE(frame[at], 223) << "taken down with its layer covered";
}

// A click leaves the box as it stands: it keeps its time, does not come back
// while the pointer stays in the region, and the pressed button (here
// repainted in colour 5 over its whole rectangle) shows through it, as it
// does through a box that comes up after the click.
TEST_F(RegionTable, AClickLeavesTheBoxUpUnderThePressedButton) {
  put_texts({{7, "Collect the taxes and go on with the turn"}});
  add_region(100, 100, 10, 20, 0, record, 0, 0, 0, 7);
  to_tick(100);
  iMouseX = 10, iMouseY = 110;
  update_tooltip();
  iMouseX = 105;
  update_tooltip();
  const uint32_t shown = tTooltipShown;
  ASSERT_NE(shown, 0u);
  const auto& frame = host::headless()->last_frame();
  const int on_button = 112 * SCREEN_W + 109, beside = 112 * SCREEN_W + 110;
  fill_back_buffer(1);
  present_frame();
  ASSERT_EQ(frame[on_button], 223);
  click(105, 110);
  ASSERT_EQ(dispatch_regions(), 1);
  update_tooltip();
  EXPECT_EQ(tTooltipShown, shown) << "the click leaves the box";
  EXPECT_EQ(iTooltipSlot, Regions[0].tooltip);
  fill_rect(100, 100, 10, 20, 5);
  present_frame();
  EXPECT_EQ(frame[on_button], 5) << "the press is not covered";
  EXPECT_EQ(frame[beside], 223) << "the box beside the button stays";
  EXPECT_NE(BackBuffer[beside], 223);
  to_tick(shown + 51);
  update_tooltip();
  EXPECT_EQ(tTooltipShown, 0u) << "expired on its own time";
  to_tick(shown + 60);
  iMouseX = 106;
  update_tooltip();
  EXPECT_EQ(tTooltipShown, 0u) << "not back while the pointer is in the region";
  iMouseX = 10;
  update_tooltip();
  iMouseX = 105;
  update_tooltip();
  present_frame();
  EXPECT_EQ(frame[on_button], 223) << "a new box is whole again";
  // A click before the box came up: the box that comes up while the
  // pointer stays leaves the press uncovered as well.
  iMouseX = 10;
  update_tooltip();
  iMouseX = 105;
  click(105, 110);
  ASSERT_EQ(dispatch_regions(), 1);
  update_tooltip();
  ASSERT_NE(tTooltipShown, 0u);
  fill_back_buffer(1);
  fill_rect(100, 100, 10, 20, 5);
  present_frame();
  EXPECT_EQ(frame[on_button], 5);
  EXPECT_EQ(frame[beside], 223);
}

// The box goes with the screen its region belongs to, even where no tooltip
// pass runs in between (a show's or a question's own loop): its region taken
// away, a layer pushed and popped again, a show covering the whole screen.
// Covered, it comes back only once the pointer has left its region.
TEST_F(RegionTable, TheBoxGoesWithTheScreenItsRegionBelongsTo) {
  put_texts({{7, "Take no action this round"}});
  struct Case {
    const char* what;
    void (*replace)();
  };
  const Case cases[] = {
      {"region removed", [] { del_regions(record, 0); }},
      {"layer pushed and popped",
       [] {
         push_region_layer();
         add_region(200, 200, 80, 20, 'O', record2, 0, 0, 0, -1);
         present_frame();
         pop_region_layer();
       }},
      {"covered by a show",
       [] {
         cover_tooltip();
         fill_back_buffer(9);
       }},
  };
  const int at = 109 * SCREEN_W + 109;
  const auto& frame = host::headless()->last_frame();
  for (const Case& c : cases) {
    del_all_regions();
    add_region(100, 100, 50, 20, 0, record, 0, 0, 0, 7);
    iMouseX = 10, iMouseY = 10;
    update_tooltip();
    iMouseX = 120, iMouseY = 110;
    update_tooltip();
    present_frame();
    ASSERT_EQ(frame[at], 223) << c.what;
    c.replace();
    present_frame();
    EXPECT_NE(frame[at], 223) << c.what;
    update_tooltip();
    to_tick(get_ticks() + 5);
    update_tooltip();
    present_frame();
    EXPECT_NE(frame[at], 223) << c.what << ", the pointer still there";
  }
  // Once the pointer has left the covered button, the box comes back.
  iMouseX = 10;
  update_tooltip();
  iMouseX = 120;
  update_tooltip();
  present_frame();
  EXPECT_EQ(frame[at], 223);
}

TEST_F(RegionTable, MovingBetweenTooltipRegionsWaitsForTheClock) {
  add_region(100, 100, 50, 20, 0, record, 0, 0, 0, 7);
  add_region(200, 100, 50, 20, 0, record, 0, 0, 0, 8);
  to_tick(100);
  iMouseX = 10, iMouseY = 110;
  update_tooltip();
  iMouseX = 120;
  update_tooltip();
  ASSERT_NE(tTooltipShown, 0u);
  iMouseX = 220;
  update_tooltip();  // the other box is taken down first
  EXPECT_EQ(tTooltipShown, 0u);
  update_tooltip();  // rest noted
  EXPECT_EQ(tTooltipShown, 0u);
  to_tick(get_ticks() + 2);
  update_tooltip();
  EXPECT_EQ(iTooltipSlot, Regions[1].tooltip);
}

}  // namespace
