// The stack box and the join prompt through the whole program, by clicks:
// a home stack clicked on the realm map shows its box (the realm's name,
// its units, an up arrow beside each follower), an up arrow moves its
// follower one place up, and a home stack marched onto another is asked
// "Join ... with ...?", whose Yes joins the two; and a saved stack past
// the limit loads split.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "gamestate/records.h"
#include "gamestate/rules_level.h"
#include "gamestate/savegame.h"
#include "gamestate/units.h"
#include "realm/ai_tables.h"
#include "testkit/testkit.h"

namespace {

std::vector<int> chain(int head) {
  std::vector<int> out;
  ForEachStackUnit(head, [&](int u) { out.push_back(u); });
  return out;
}

struct Plan {
  int head = 0, lone = 0;  // the stack at home, the unit sent to join it
  int from = 0, home = 0;  // the lone unit's province, the stack's
  int head_x = 0, head_y = 0, lone_x = 0, lone_y = 0, home_x = 0, home_y = 0;
  std::vector<int> members;  // the stack's units after the lone one left
};

// In the demo game's first view (the administration's panel, 1:1): a stack
// of three or more units of a realm with a regent, and a free neighbouring
// province it may enter. The stack's last unit is set apart in that
// province, the realm becomes the home realm at peace with all.
Plan plan_meeting(const std::string& dir) {
  Plan plan;
  if (!testkit::load_demo_game(dir)) return plan;
  auto sx = testkit::first_view_x;
  auto sy = testkit::first_view_y;
  auto inside = [](int x, int y) { return x > 208 && x < 560 && y > 40 && y < 380; };
  auto empty = [](int p) {
    for (int u = 1; u < MAX_UNITS; ++u)
      if (units[u].Realm() != 0 && static_cast<int>(units[u].province()) == p) return false;
    return true;
  };
  for (int u = 1; u < MAX_UNITS && !plan.head; ++u) {
    const UnitRecord& r = units[u];
    const int realm_of = static_cast<int>(r.Realm());
    if (realm_of < 1 || realm_of >= MATRIX_COLUMNS || r.not_head() || r.province() == 0) continue;
    const int p = static_cast<int>(r.province());
    const int ux = sx(province[p].x + 10), uy = sy(province[p].y - 25) - 13;
    if (realm[realm_of].regent() == 0 || StackLength(u) < 3) continue;
    if (!inside(ux, uy)) continue;
    for (const ProvinceLink& l : province[p].links) {
      if (!l.province || l.kind >= 10 || LinkCrossingCost[l.kind] > 9) continue;
      const int q = l.province;
      const int qx = sx(province[q].x + 10), qy = sy(province[q].y - 25) - 13;
      if (!inside(qx, qy) || !empty(q)) continue;
      const std::vector<int> c = chain(u);
      plan.head = u;
      plan.lone = c.back();
      plan.home = p;
      plan.from = q;
      plan.head_x = ux;
      plan.head_y = uy;
      plan.lone_x = qx;
      plan.lone_y = qy;
      plan.home_x = sx(province[p].x);
      plan.home_y = sy(province[p].y);
      plan.members.assign(c.begin(), c.end() - 1);
      MakeStack(plan.lone, 0);
      TransportUnit(plan.lone, q, 0);
      testkit::make_home_realm_at_peace(realm_of);
      break;
    }
  }
  testkit::save_demo_game(dir);
  return plan;
}

// A text of a dumped frame, as DV_TEXTLOG logs it.
struct Shown {
  int colour, x0, y0, x1, y1;
  std::string text;
};

// The texts logged for the frame dumped at tick.
std::vector<Shown> texts_at(const std::string& log, int tick) {
  std::vector<Shown> out;
  std::istringstream in(log);
  std::string line;
  bool on = false;
  while (std::getline(in, line)) {
    if (line.rfind("dump ", 0) == 0) {
      on = std::atoi(line.c_str() + 5) == tick;
      continue;
    }
    if (!on || line.rfind("text ", 0) != 0) continue;
    std::istringstream f(line);
    std::string word;
    std::vector<std::string> w;
    for (int k = 0; k < 15 && f >> word; ++k) w.push_back(word);  // up to the pixels
    if (w.size() < 15) continue;
    std::string rest;
    std::getline(f, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    out.push_back({std::atoi(w[3].c_str()), std::atoi(w[4].c_str()), std::atoi(w[5].c_str()), std::atoi(w[6].c_str()), std::atoi(w[7].c_str()),
                   rest});
  }
  return out;
}

const Shown* find_text(const std::vector<Shown>& texts, const std::string& text) {
  for (const Shown& t : texts)
    if (t.text == text) return &t;
  return nullptr;
}

// The stack box's title: the realm's name in the box's light blue (64),
// below and right of the stack's icon.
const Shown* box_title(const std::vector<Shown>& texts, const Plan& plan) {
  for (const Shown& t : texts)
    if (t.colour == 64 && t.x0 > plan.head_x - 20 && t.x0 < plan.head_x + 200 && t.y0 > plan.head_y &&
        t.y0 < plan.head_y + 100)
      return &t;
  return nullptr;
}

// The stack box's unit rows, top to bottom: the texts inside the box's
// columns below its realm's name.
std::vector<std::string> box_rows(const std::vector<Shown>& texts, const Shown& title) {
  std::vector<std::pair<int, std::string>> rows;
  for (const Shown& t : texts)
    if (t.x0 >= title.x0 && t.x0 <= title.x0 + 8 && t.y0 > title.y0 && t.y0 < title.y0 + 140)
      rows.emplace_back(t.y0, t.text);
  std::sort(rows.begin(), rows.end());
  std::vector<std::string> out;
  for (auto& r : rows) out.push_back(r.second);
  return out;
}

std::string run_game(const std::string& dir, const std::string& script, const std::string& dumps) {
  testkit::write_file(dir + "/script.txt", script);
  testkit::run("rm -f " + dir + "/texts.log");
  std::string out;
  const int rc = testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 DV_TEXTLOG=texts.log DV_DUMP=" + dumps +
                                  " " + testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                              &out);
  EXPECT_EQ(rc, 0) << out;
  return testkit::read_text(dir + "/texts.log");
}

TEST(StackBoxProgram, TheBoxsArrowsReorderAndTheJoinPromptJoinsByClicks) {
  const std::string dir = testkit::fresh_demo("dvstackbox");
  const Plan plan = plan_meeting(dir);
  ASSERT_NE(plan.head, 0) << "no stack of three in the demo game's first view with a free neighbour";
  ASSERT_EQ(plan.members.size(), 3u);

  // The lone unit is clicked and sent home (it arrives within the
  // administration); the stack is clicked: its box.
  char head[400];
  std::snprintf(head, sizeof head,
                "40 key 0x4C\n41 keyup 0x4C\n60 click 220 170\n70 key 0x0D\n71 keyup 0x0D\n"
                "100 click %d %d\n104 click %d %d\n108 click %d %d\n",
                plan.lone_x, plan.lone_y, plan.home_x, plan.home_y, plan.head_x, plan.head_y);
  // First run: where the box's last up arrow and the prompt's Yes are.
  const std::string first = run_game(dir, std::string(head) + "126 close\n", "112:box.pcx,122:prompt.pcx");
  const std::vector<Shown> box = texts_at(first, 112);
  const Shown* title = box_title(box, plan);
  ASSERT_NE(title, nullptr) << "no stack box\n" << first;
  const std::string realm_name = title->text;
  // The head and its two followers.
  const std::vector<std::string> names = box_rows(box, *title);
  ASSERT_EQ(names.size(), 3u) << first;
  const Shown* last = find_text(box, names.back());
  ASSERT_NE(last, nullptr);
  // The arrow: right of the row's name, a column of the ink four pixels
  // high in the row.
  const std::vector<uint8_t> frame = testkit::frame_pixels(dir + "/box.pcx");
  ASSERT_EQ(frame.size(), 640u * 480u);
  int arrow_x = 0;
  const int row_y = last->y0 - 1;
  for (int x = last->x1 + 1; x < 636 && !arrow_x; ++x) {
    bool ink = true;
    for (int y = row_y + 2; y <= row_y + 6; ++y) ink = ink && frame[y * 640 + x] == 1;
    if (ink) arrow_x = x;
  }
  ASSERT_NE(arrow_x, 0) << "no up arrow beside " << names.back();
  // The prompt, with its two answers inside their buttons below the question.
  const std::vector<Shown> prompt = texts_at(first, 122);
  const Shown* question = nullptr;
  for (const Shown& t : prompt)
    if (t.text.rfind("Join ", 0) == 0) question = &t;
  ASSERT_NE(question, nullptr) << first;
  // The arriving unit is named first, the stack's head (the stronger
  // leader) second.
  EXPECT_NE(question->text.find(" with " + names[0] + "?"), std::string::npos) << question->text;
  const Shown* yes = find_text(prompt, "Yes");
  const Shown* no = find_text(prompt, "No");
  ASSERT_NE(yes, nullptr);
  ASSERT_NE(no, nullptr);
  EXPECT_GT(yes->y0, question->y1);
  EXPECT_GT(no->x0, yes->x1);

  // Second run: the last follower's arrow, then Yes; the turn played to
  // its end, whose saved game holds the one stack.
  char tail[700];
  std::snprintf(tail, sizeof tail,
                "114 click %d %d\n"  // the arrow
                "124 click %d %d\n"  // Yes
                "126 click %d %d\n"  // the joined stack
                "130 click 129 449\n200 click 129 449\n"
                "250 click 33 289\n260 key 0x1B\n261 keyup 0x1B\n"
                "350 click 33 289\n360 key 0x1B\n361 keyup 0x1B\n"
                "450 click 33 289\n460 key 0x1B\n461 keyup 0x1B\n"
                "550 click 320 452\n580 close\n",
                arrow_x, row_y + 4, (yes->x0 + yes->x1) / 2, (yes->y0 + yes->y1) / 2, plan.head_x, plan.head_y);
  const std::string second = run_game(dir, std::string(head) + tail, "116:moved.pcx,128:joined.pcx");
  // The arrow moved the last follower above the one before it.
  const std::vector<Shown> moved = texts_at(second, 116);
  std::vector<std::string> reordered = names;
  std::swap(reordered[1], reordered[2]);
  title = box_title(moved, plan);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(box_rows(moved, *title), reordered);
  // Yes closed the prompt; the stack clicked again lists the four.
  const std::vector<Shown> joined = texts_at(second, 128);
  EXPECT_EQ(find_text(joined, "Yes"), nullptr);
  title = box_title(joined, plan);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(box_rows(joined, *title).size(), 4u);

  std::vector<uint8_t> saved = testkit::read_file(dir + "/SaveGame/current.sav");
  ASSERT_FALSE(saved.empty());
  std::string why;
  ASSERT_EQ(ReadSavedGame(saved.data(), saved.size(), &why), SaveStatus::Ok) << why;
  const std::vector<int> stack = chain(StackHead(plan.head));
  EXPECT_EQ(stack.size(), 4u);
  EXPECT_NE(std::find(stack.begin(), stack.end(), plan.lone), stack.end());
  const auto knights = std::find(stack.begin(), stack.end(), plan.members[1]);
  const auto cavalry = std::find(stack.begin(), stack.end(), plan.members[2]);
  EXPECT_LT(cavalry, knights);
  testkit::run("rm -rf " + dir);
}

// A saved game with a stack past the limit (a damaged file: every unit of a
// realm in one chain) loads, its stack cut into stacks of the limit, and
// keeps every rule; no unit is lost.
TEST(StackBoxProgram, ASavedStackPastTheLimitLoadsSplit) {
  const std::string dir = testkit::fresh_demo("dvlongstack");
  std::vector<uint8_t> bytes = testkit::read_file(dir + "/SaveGame/DEMO.SAV");
  std::string why;
  ASSERT_EQ(ReadSavedGame(bytes.data(), bytes.size(), &why), SaveStatus::Ok) << why;
  // The realm with the most units: all of them behind its first head.
  int count[REALM_COUNT] = {};
  for (int u = 1; u < MAX_UNITS; ++u)
    if (units[u].Realm() > 0 && units[u].Realm() < REALM_COUNT) ++count[units[u].Realm()];
  const int r = static_cast<int>(std::max_element(count + 1, count + REALM_COUNT) - count);
  std::vector<int> all;
  for (int u = 1; u < MAX_UNITS; ++u)
    if (static_cast<int>(units[u].Realm()) == r) all.push_back(u);
  ASSERT_GT(all.size(), 15u);
  const int head = all[0];
  const uint32_t where = units[head].province();
  for (size_t i = 0; i < all.size(); ++i) {
    UnitRecord& x = units[all[i]];
    x.NextUnit = static_cast<int16_t>(i + 1 < all.size() ? all[i + 1] : -1);
    x.set_not_head(i == 0 ? 0 : 1);
    x.set_province(i == 0 ? where : 0);
    x.set_DestProvince(0);
    x.set_move_count(0);
  }
  ASSERT_EQ(StackLength(head), static_cast<int>(all.size()));
  std::vector<uint8_t> out;
  WriteSavedGame(out);
  testkit::write_file(dir + "/long.sav", out);
  std::string log;
  ASSERT_EQ(testkit::run(testkit::bin("dvplay") + " " + dir + " --load " + dir + "/long.sav --turns 0 --check --save " +
                             dir + "/split.sav 2>&1",
                         &log),
            0)
      << log;
  bytes = testkit::read_file(dir + "/split.sav");
  ASSERT_EQ(ReadSavedGame(bytes.data(), bytes.size(), &why), SaveStatus::Ok) << why;
  size_t kept = 0;
  for (int u = 1; u < MAX_UNITS; ++u)
    if (static_cast<int>(units[u].Realm()) == r && !units[u].not_head()) {
      EXPECT_LE(StackLength(u), 15) << u;
      kept += static_cast<size_t>(StackLength(u));
    }
  EXPECT_EQ(kept, all.size());
  testkit::run("rm -rf " + dir);
}

}  // namespace
