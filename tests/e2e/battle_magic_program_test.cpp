// A leader casts a spell in a field battle through the whole program: the
// demo game loaded, the first stack in view that a wizard regent leads (who
// knows the magic dart) sent against a lone enemy stack, "Y" on the battle
// choice, the leader placed from the reserves by two clicks; once the
// enemy's mercenaries march into the cell beside hers, a click on her cell
// opens the magic page with the dart she memorised before the battle, "1"
// chooses it and a click on the marked enemy casts it.
#include <sstream>
#include <string>
#include <vector>

#include "gamestate/charstore.h"
#include "meeting_fixture.h"
#include "testkit/testkit.h"

// The file keeps its helpers in a namespace of its own: the test files are
// compiled several to a unit.
namespace battle_magic_test {
namespace {

constexpr int kDartRow = 137;

// The regent of the realm map who leads the unit, 0 none.
int regent_leading(int unit) {
  for (int g = 1; g <= LAST_REGENT; ++g)
    if (regents[g].led_unit == unit && StoredCharacter(g)) return g;
  return 0;
}

bool wizard_leads(int unit) {
  const int g = regent_leading(unit);
  if (!g) return false;
  const uint8_t* r = StoredCharacter(g)->record.data();
  return r[charrec::CLASSES] == 4 || r[charrec::CLASSES + charrec::CLASS_ENTRY_SIZE] == 4;
}

// The lines of the text log of one dumped frame.
std::vector<std::string> texts_of(const std::string& log, const std::string& frame) {
  std::vector<std::string> out;
  std::istringstream in(log);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.rfind("dump ", 0) == 0) inside = line.find(frame) != std::string::npos;
    if (inside && line.rfind("text ", 0) == 0) out.push_back(line);
  }
  return out;
}

// The length of the strength bar of the enemy's card in row 1, column 2 of
// the panel's grid: the run of the bar's colour from its first pixel.
int enemy_bar(const std::vector<uint8_t>& px) {
  const int x0 = 458 + 20, y = 316 + 49 + 11;
  const uint8_t bar = px[static_cast<size_t>(y) * 640 + x0];
  int n = 0;
  while (n < 30 && px[static_cast<size_t>(y) * 640 + x0 + n] == bar) ++n;
  return n;
}

TEST(BattleMagicProgram, ALeaderCastsHerDartAtTheEnemyBesideHer) {
  const std::string dir = testkit::fresh_demo("dvmagic");
  const e2e::Meeting m = e2e::set_up_meeting(dir, true, wizard_leads);
  ASSERT_NE(m.unit, 0) << "no stack of the demo game in the first view that a wizard leads";
  // The wizard knows the dart (she memorises it before the battle).
  SavedCharacter* wizard = StoredCharacter(regent_leading(m.unit));
  bool knows = false;
  for (const InventoryItem& it : wizard->inventory) knows = knows || it.row == kDartRow;
  if (!knows) wizard->inventory.push_back({kDartRow, 0});
  std::vector<uint8_t> save;
  WriteSavedGame(save);
  testkit::write_file(dir + "/SaveGame/DEMO.SAV", save);

  std::string script = e2e::meeting_script(m);
  script +=
      // Y: fight in the field. Her reserve card, then row 0 of column 2.
      "320 key 0x59\n321 keyup 0x59\n"
      "340 click 36 368\n345 click 485 440\n"
      // The enemy marches into row 1 of column 2: she is chosen on the
      // grid, the dart chosen on the magic page, the enemy's half clicked.
      "700 click 485 440\n"
      "705 await Magic orders\n"
      "710 key 0x31\n711 keyup 0x31\n"
      "720 click 485 372\n"
      "770 close\n";
  testkit::write_file(dir + "/script.txt", script);
  std::string out;
  ASSERT_EQ(testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=11 DV_TEXTLOG=texts.log " +
                             "DV_DUMP=715:chosen.pcx,760:cast.pcx " + testkit::kTimeout + testkit::bin("draventhal") +
                             " --headless X",
                         &out),
            0)
      << out;
  // The magic page offers the dart in her first quick slot, chosen (in
  // colour 151).
  const std::string log = testkit::read_text(dir + "/texts.log");
  bool offered = false;
  for (const std::string& t : texts_of(log, "chosen.pcx")) {
    std::istringstream f(t);
    std::string word;
    int tick = 0, call = 0, colour = 0;
    f >> word >> tick >> call >> colour;
    offered = offered || (colour == 151 && t.size() > 14 && t.compare(t.size() - 14, 14, "1 - Magic dart") == 0);
  }
  EXPECT_TRUE(offered) << log;
  // The dart struck: the enemy's strength bar is shorter.
  const std::vector<uint8_t> chosen = testkit::frame_pixels(dir + "/chosen.pcx");
  const std::vector<uint8_t> cast = testkit::frame_pixels(dir + "/cast.pcx");
  ASSERT_FALSE(chosen.empty());
  ASSERT_FALSE(cast.empty());
  EXPECT_EQ(enemy_bar(chosen), 30);
  EXPECT_LT(enemy_bar(cast), 30);
  if (!HasFailure()) testkit::run("rm -rf " + dir);
}

}  // namespace
}  // namespace battle_magic_test
