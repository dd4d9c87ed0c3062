// The inventory screen's rules without a display: the list of a tab, the
// scroll limits, the spells listed by mode, the quick-slot toggle, a give
// without a recipient, the spells tab of a caster in a field battle, and
// the right-click help, the icons drawn scaled into their boxes and the
// demo's item descriptions held by the description box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "frontend/menu_table.h"
#include "items/catalogue.h"
#include "items/inventory.h"
#include "items/inventory_screen.h"
#include "items/item_service.h"
#include "platform/display.h"
#include "platform/input.h"
#include "gamestate/admin.h"
#include "gamestate/domain_turn.h"
#include "platform/services/adventures.h"
#include "platform/services/domain_screen.h"
#include "platform/services/front_end.h"
#include "platform/services/services.h"
#include "platform/filecache.h"
#include "platform/mem.h"
#include "platform/picture.h"
#include "platform/resfile.h"
#include "platform/paths.h"
#include "platform/strtable.h"
#include "testkit/testkit.h"
#include "ui/menu.h"
#include "ui/picture.h"
#include "ui/text.h"
#include "testkit/service_bases.h"

namespace {

constexpr int OWNER = 0x7F07;
constexpr int FRIEND = 0x7F09;  // the character of regents[] row 9
uint8_t g_record[173];
uint8_t g_friend[173];
bool g_owner_gone = false;
uint8_t* record_of(int handle) {
  if (handle == FRIEND) return g_friend;
  return handle == OWNER && !g_owner_gone ? g_record : nullptr;
}
int table_handle(int row) { return row == 9 ? FRIEND : row == 7 ? OWNER : -1; }
int table_index(int handle) { return handle == FRIEND ? 9 : handle == OWNER ? 7 : -1; }

// The demo installation's string table read while a test runs (the names
// ask it for texts).
struct DemoStrings {
  DemoStrings() {
    dv::set_install_dir(testkit::demo_dir());
    CloseCachedFiles();
    dv::reset_string_table();
  }
  ~DemoStrings() {
    CloseCachedFiles();
    dv::reset_string_table();
    dv::set_install_dir("");
  }
};

// The demo installation's pictures as well, through the resource table's
// picture reader, and the game's menu table.
struct DemoScreen : DemoStrings {
  DemoScreen() {
    InitFileCache();
    dv::reset_res_registry();
    MemInit(4098, 3072, 14000, 0);
    install_picture_type();
    RestoreMenuTable();
    SetMenuTable(MenuTable, MENU_TABLE_SIZE);
  }
  ~DemoScreen() {
    ResetMenus();
    SetMenuTable(nullptr, 0);
    RestoreMenuTable();
    MemShutdown();
    CloseCachedFiles();
    dv::reset_res_registry();
  }
};

// The candidates of an adventure's party: regents[] rows 7 (the owner), 9
// and 12 (no character in the table).
class Candidates : public testkit::AdventuresBase {
 public:
  std::vector<bool> asked;  // from_home of each call
  std::vector<int> PartyCandidates(bool from_home) override {
    asked.push_back(from_home);
    return {7, 9, 12};
  }
};

std::vector<std::string> g_help;
class HelpRecorder : public testkit::FrontEndBase {
 public:
  void ShowHelpPanel(int title, int body, int topic) override {
    g_help.push_back(std::to_string(title) + " " + std::to_string(body) + " " + std::to_string(topic));
  }
};
bool g_map_up = false;
class MapScreen : public testkit::DomainScreenBase {
 public:
  bool DomainMapUp() override { return g_map_up; }
};
int g_battle = 0;
int FieldBattle() { return g_battle; }

class InventoryScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetItemPool();
    ClearItemHandlers();
    std::memset(g_record, 0, sizeof g_record);
    std::strcpy(reinterpret_cast<char*>(g_record + 114), "Mormir");
    g_record[95] = 0;  // a fighter
    g_record[101] = 255;
    CharacterAccess a;
    a.record = record_of;
    a.table_handle = table_handle;
    a.table_index = table_index;
    SetCharacterAccess(a);
    set_adventures(&candidates_);
    std::memset(g_friend, 0, sizeof g_friend);
    InitInventory(CharacterInventoryOf(FRIEND), FRIEND, 1009);
    set_front_end(&help_);
    set_domain_screen(&map_);
    ItemsFieldBattleRunning = FieldBattle;
    g_map_up = false;
    g_battle = 0;
    g_help.clear();
    g_owner_gone = false;
    iMouseButton = 1;
    InventoryPrepMode = InventoryGiveMode = 0;
    InventoryPanel.tab = 1;
    inv_ = CharacterInventoryOf(OWNER);
    InitInventory(inv_, OWNER, 1031);
  }
  void TearDown() override {
    items_core().SetInventoryOwner(-1);
    reset_services();
    SetCharacterAccess({});
    ItemsFieldBattleRunning = [] { return 0; };
    iMouseButton = 0;
    InventoryPrepMode = InventoryGiveMode = 0;
  }
  void open() { ShowInventory(0, OWNER); }
  Inventory* inv_ = nullptr;
  HelpRecorder help_;
  MapScreen map_;
  Candidates candidates_;
};

TEST_F(InventoryScreen, ScrollingStopsWhenTheLastSixRowsShow) {
  for (int row = 51; row <= 58; ++row) AddItem(inv_, row, 1, 0);  // eight magic items
  open();
  ASSERT_EQ(InventoryPanel.tab, ITEM_MAGIC);
  ASSERT_EQ(InventoryListCount(), 8);
  std::vector<int> tops;
  for (int i = 0; i < 4; ++i) {
    ScrollInventoryList(0, 1);
    tops.push_back(InventoryPanel.topRow);
  }
  EXPECT_EQ(tops, (std::vector<int>{1, 2, 2, 2}));
  for (int i = 0; i < 4; ++i) ScrollInventoryList(0, -1);
  EXPECT_EQ(InventoryPanel.topRow, 0);
  // A row past the end selects nothing real.
  SelectInventoryRow(0, 5);
  SelectInventoryRow(0, 5);  // the same row again: unselected
  EXPECT_EQ(InventoryPanel.selectedRow, -1);
  InventoryPanel.topRow = 2;
  SelectInventoryRow(0, 5);
  EXPECT_EQ(InventoryPanel.selectedRow, 7);
  EXPECT_GE(InventoryListRecord(7), 0);
  EXPECT_EQ(InventoryListRecord(8), -1);
}

TEST_F(InventoryScreen, TheSpellsTabListsMemorisedSpellsOnlyInAnAdventure) {
  AddItem(inv_, 170, 0, 0);  // known, not memorised
  AddItem(inv_, 171, 2, 0);  // memorised twice
  open();
  SelectInventoryTab(0, ITEM_SPELL);
  EXPECT_EQ(InventoryListCount(), 1);  // neither the realm map nor preparation
  g_map_up = true;
  EXPECT_EQ(InventoryListCount(), 2);
  g_map_up = false;
  InventoryPrepMode = 1;
  EXPECT_EQ(InventoryListCount(), 2);
}

TEST_F(InventoryScreen, AQuickSlotTakesAnItemOnceAndGivesItBack) {
  AddItem(inv_, 64, 1, 0);  // a potion
  open();
  SelectInventoryRow(0, 0);
  const int potion = InventoryListRecord(0);
  AssignQuickSlot(0, 2);
  EXPECT_EQ(GetQuickSlot(inv_, 2), potion);
  AssignQuickSlot(0, 4);  // already readied in slot 3: nothing
  EXPECT_EQ(GetQuickSlot(inv_, 4), -1);
  AssignQuickSlot(0, 2);  // the same slot again empties it
  EXPECT_EQ(GetQuickSlot(inv_, 2), -1);
}

TEST_F(InventoryScreen, AGiveWithNobodyChosenGoesBackToTheOwner) {
  AddItem(inv_, 64, 2, 0);
  open();
  SelectInventoryRow(0, 0);
  InventoryGiveButton(0, 0);
  ASSERT_EQ(InventoryGiveMode, 1);
  InventoryCursor c = StartCursor(inv_);
  ASSERT_TRUE(SeekItem(c, 64));
  EXPECT_EQ(ItemInstanceOf(c.current)->count, 1);  // one unit in transit
  EXPECT_EQ(InventoryRecipientCount(), 0);
  CloseInventory(0, 0);  // Done
  EXPECT_EQ(InventoryGiveMode, 0);
  c = StartCursor(inv_);
  ASSERT_TRUE(SeekItem(c, 64));
  EXPECT_EQ(ItemInstanceOf(c.current)->count, 2);
}

// The last unit of a readied potion leaves with the give and comes back
// readied in its slot when the give ends without a recipient.
TEST_F(InventoryScreen, AGiveWithoutARecipientKeepsTheQuickSlot) {
  AddItem(inv_, 64, 1, 0);
  open();
  SelectInventoryRow(0, 0);
  AssignQuickSlot(0, 3);
  ASSERT_GE(GetQuickSlot(inv_, 3), 0);
  InventoryGiveButton(0, 0);
  ASSERT_EQ(InventoryGiveMode, 1);
  EXPECT_EQ(inv_->head(), -1);  // the unit is in transit
  CloseInventory(0, 0);
  InventoryCursor c = StartCursor(inv_);
  ASSERT_TRUE(SeekItem(c, 64));
  EXPECT_EQ(GetQuickSlot(inv_, 3), c.current);
}

// On the realm map a gift goes to the candidates of an adventure's party,
// listed anew from the home realm's regent (in preparation mode as the
// choosing screen listed them); a candidate without a character in the
// table is not offered.
TEST_F(InventoryScreen, OnTheRealmMapTheCandidatesReceiveTheGift) {
  DemoStrings strings;
  g_map_up = true;
  AddItem(inv_, 64, 2, 0);
  open();
  SelectInventoryRow(0, 0);
  InventoryGiveButton(0, 0);
  ASSERT_EQ(InventoryGiveMode, 1);
  ASSERT_EQ(InventoryRecipientCount(), 2);
  EXPECT_EQ(InventoryRecipientName(0), RegentName(7));
  EXPECT_EQ(InventoryRecipientName(1), RegentName(9));
  EXPECT_EQ(candidates_.asked, (std::vector<bool>{true}));
  EXPECT_EQ(InventoryDescriptionText(), std::string("Select character to receive item."));
  SelectInventoryRow(0, 1);
  CloseInventory(0, 0);
  EXPECT_EQ(InventoryGiveMode, 0);
  InventoryCursor c = StartCursor(CharacterInventoryOf(FRIEND));
  ASSERT_TRUE(SeekItem(c, 64));
  EXPECT_EQ(ItemInstanceOf(c.current)->count, 1);
  c = StartCursor(inv_);
  ASSERT_TRUE(SeekItem(c, 64));
  EXPECT_EQ(ItemInstanceOf(c.current)->count, 1);
  // In preparation mode the list stands as the choosing screen built it.
  InventoryPrepMode = 1;
  SelectInventoryRow(0, 0);
  InventoryGiveButton(0, 0);
  EXPECT_EQ(InventoryRecipientCount(), 2);
  EXPECT_EQ(candidates_.asked, (std::vector<bool>{true, false}));
  CloseInventory(0, 0);
}

// A wand names the charges it has left after its name.
TEST_F(InventoryScreen, AWandNamesItsChargesLeft) {
  DemoStrings strings;
  AddItem(inv_, 91, 1, 0);  // a wand of darts with three charges
  AddItem(inv_, 64, 1, 0);  // a potion has none
  open();
  SelectInventoryTab(0, ITEM_MAGIC);
  ASSERT_EQ(ItemInstanceOf(InventoryListRecord(0))->row, 91);
  // (Without the thing kinds the name itself is empty here.)
  const std::string wand = InventoryRowName(0);
  ASSERT_GE(wand.size(), 4u);
  EXPECT_EQ(wand.substr(wand.size() - 4), " (3)");
  EXPECT_EQ(InventoryRowName(1).find('('), std::string::npos) << InventoryRowName(1);
}

// The screen closed under a give by something that is not Done or Esc: the
// scene's end through the items, or a plain close of the menu found when
// the screen opens next. The unit goes back to its giver while the giver's
// record exists; the modes end either way.
TEST_F(InventoryScreen, AGiveCutShortGoesBackToTheGiver) {
  const struct {
    const char* how;
    bool scene_end;
    bool giver_gone;
    int left;  // the giver's units afterwards
  } kCases[] = {
      {"the scene ends", true, false, 2},
      {"the menu closed, opened again", false, false, 2},
      {"the scene ends, the giver gone", true, true, 1},
  };
  set_items(&items_core());  // the scene's end reaches the screen through the items
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.how);
    ResetItemPool();
    g_owner_gone = false;
    InitInventory(inv_, OWNER, 1031);
    AddItem(inv_, 64, 2, 0);
    open();
    SelectInventoryRow(0, 0);
    InventoryGiveButton(0, 0);
    ASSERT_EQ(InventoryGiveMode, 1);
    InventoryPrepMode = 1;
    g_owner_gone = k.giver_gone;
    if (k.scene_end) {
      items().CloseInventoryScreen();
      EXPECT_EQ(InventoryPrepMode, 0);
    } else {
      CloseMenu(MENU_INVENTORY);
      open();
    }
    EXPECT_EQ(InventoryGiveMode, 0);
    g_owner_gone = false;
    InventoryCursor c = StartCursor(inv_);
    ASSERT_TRUE(SeekItem(c, 64));
    EXPECT_EQ(ItemInstanceOf(c.current)->count, k.left);
    CloseInventoryScreen();
    EXPECT_FALSE(IsMenuOpen(MENU_INVENTORY));
  }
}

// The flip to the statistics card keeps what the opener set for the flip
// back: the preparation mode, and the card's colours (no realm of its own).
TEST_F(InventoryScreen, TheFlipToTheCardKeepsThePreparationAndTheCardRealm) {
  struct Cards : MapScreen {
    std::vector<std::string> calls;
    void ShowStatCard(int character, int realm) override {
      calls.push_back("card " + std::to_string(character) + " in realm " + std::to_string(realm));
    }
    void ShowStatCardAsSet(int character) override { calls.push_back("card " + std::to_string(character)); }
    void ShowStatCardOfHandle(int character, int, int realm) override {
      calls.push_back(realm < 0 ? "card " + std::to_string(character)
                                : "card " + std::to_string(character) + " in realm " + std::to_string(realm));
    }
  } cards;
  set_domain_screen(&cards);
  InventoryPrepMode = 1;
  open();
  InventoryStatCardButton(MENU_INVENTORY << 16 | 3, 0);
  set_domain_screen(&map_);
  EXPECT_FALSE(IsMenuOpen(MENU_INVENTORY));
  EXPECT_EQ(cards.calls, std::vector<std::string>{"card 1031"});
  EXPECT_EQ(InventoryPrepMode, 1);
}

TEST_F(InventoryScreen, ACasterInAFieldBattleOpensOnTheSpellsTab) {
  g_battle = 1;
  g_record[95] = 4;  // a wizard
  open();
  EXPECT_EQ(InventoryPanel.tab, ITEM_SPELL);
  g_battle = 0;
  g_record[95] = 0;
  InventoryPanel.tab = 0;
  open();
  EXPECT_EQ(InventoryPanel.tab, ITEM_OBJECT);  // the tab survives
  // A handle of no character opens nothing.
  InventoryPanel.character = OWNER;
  ShowInventory(0, 0x7F08);
  EXPECT_EQ(InventoryPanel.character, OWNER);
}

TEST_F(InventoryScreen, ARightClickShowsHelpAndChangesNothing) {
  open();
  iMouseButton = 2;
  SelectInventoryTab(15 << 16 | 8, 2);
  InventoryUseButton(15 << 16 | 11, 0);
  InventoryDropButton(15 << 16 | 12, 0);
  InventoryGiveButton(15 << 16 | 13, 0);
  AssignQuickSlot(15 << 16 | 23, 3);
  EXPECT_EQ(InventoryPanel.tab, ITEM_MAGIC);
  EXPECT_EQ(g_help, (std::vector<std::string>{"1608 1613 198", "1604 1605 195", "1600 1601 196", "1602 1603 193",
                                              "1617 1621 202"}));
}

// A list row's icon (the chosen row's "_B" form) and a quick slot's icon
// ("_A") fill their boxes: the 32 x 18 demo icons are stretched, each corner
// of a box shows the same corner of its picture, no pixel of a box is left
// unpainted, and nothing is painted on the ring just outside a box.
TEST_F(InventoryScreen, IconsAreDrawnScaledIntoTheirBoxes) {
  DemoScreen screen;
  AddItem(inv_, 64, 1, 0);  // a potion
  open();
  SelectInventoryRow(0, 0);
  AssignQuickSlot(0, 4);
  ASSERT_EQ(GetQuickSlot(inv_, 4), InventoryListRecord(0));
  const std::string stem = std::string("UI\\INVNICON\\") + ItemCatalogue[64].icon;
  const dv::Bitmap chosen = dv::load_picture(stem + "_B.PCX", true, false);
  const dv::Bitmap plain = dv::load_picture(stem + "_A.PCX", true, false);
  ASSERT_TRUE(chosen && plain);
  const auto pixel_of = [](const dv::Bitmap& b, int x, int y) {
    return static_cast<int>(b.pixels()[y * b.width() + x]);
  };
  // A background no icon pixel has.
  int ground = 1;
  const auto in_icon = [&](int c) {
    for (const dv::Bitmap* b : {&chosen, &plain})
      for (int y = 0; y < b->height(); ++y)
        for (int x = 0; x < b->width(); ++x)
          if (pixel_of(*b, x, y) == c) return true;
    return false;
  };
  while (in_icon(ground)) ++ground;
  std::memset(BackBuffer, ground, sizeof BackBuffer);
  PaintInventoryScreen(0, 0);
  const auto px = [](int x, int y) { return static_cast<int>(BackBuffer[y * SCREEN_W + x]); };

  const struct {
    const char* box;
    int item;
    int dx, dy;  // where the icon stands from its item
    const dv::Bitmap* picture;
  } kBoxes[] = {{"the first row's icon", 38, 3, 2, &chosen}, {"quick slot 5", 24, 0, 0, &plain}};
  for (const auto& k : kBoxes) {
    SCOPED_TRACE(k.box);
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(GetItemPos(MENU_INVENTORY, k.item, &x, &y), 0);
    ASSERT_EQ(GetItemSize(MENU_INVENTORY, k.item, &w, &h), 0);
    x += k.dx;
    y += k.dy;
    const dv::Bitmap& b = *k.picture;
    ASSERT_GT(w, b.width());  // the box is wider: the icon is stretched
    ASSERT_GE(h, b.height());
    EXPECT_EQ(px(x, y), pixel_of(b, 0, 0));
    EXPECT_EQ(px(x + w - 1, y), pixel_of(b, b.width() - 1, 0));
    EXPECT_EQ(px(x, y + h - 1), pixel_of(b, 0, b.height() - 1));
    EXPECT_EQ(px(x + w - 1, y + h - 1), pixel_of(b, b.width() - 1, b.height() - 1));
    int bare = 0, outside = 0;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) bare += px(i, j) == ground;
    for (int i = x - 1; i <= x + w; ++i) outside += (px(i, y - 1) != ground) + (px(i, y + h) != ground);
    for (int j = y; j < y + h; ++j) outside += (px(x - 1, j) != ground) + (px(x + w, j) != ground);
    EXPECT_EQ(bare, 0);
    EXPECT_EQ(outside, 0);
  }
}

// Every item description of the demo fits the description box in the
// smallest of the screen's fonts (a longer one ran over the box's edge and
// the caption under it).
TEST_F(InventoryScreen, EveryDemoDescriptionFitsItsBox) {
  DemoScreen screen;
  open();
  int w = 0, h = 0;
  ASSERT_EQ(GetItemSize(MENU_INVENTORY, 14, &w, &h), 0);
  std::set<int> texts;
  for (int row = 1; row < ITEM_ROWS; ++row) {
    const int id = ItemCatalogue[row].descriptionText;
    const char* body = GetString(id);
    if (!body || !*body || !texts.insert(id).second) continue;
    char s[600];
    std::snprintf(s, sizeof s, "^W%03d^F01%s", w - 10, body);
    EXPECT_LE(LayoutText(s), h - 4) << "row " << row << ": " << body;
  }
  EXPECT_GT(texts.size(), 100u);
}

}  // namespace
