// The pick-a-member panel (menu 31) of the game's own menu table: a healing
// item opens it with the party's members on its buttons, a click on one
// heals that member, Esc closes it without a pick; the raise picker lists
// only the fallen.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>

#include "frontend/menu_table.h"
#include "items/effect_world.h"
#include "items/effects.h"
#include "items/inventory.h"
#include "platform/input.h"
#include "ui/menu.h"
#include "ui/menu_fixture.h"
#include "ui/regions.h"

namespace {

struct PartyWorld : EffectWorld {
  std::map<int, std::array<uint8_t, 173>> records;
  bool DomainScreenUp() override { return false; }
  bool FieldBattleRunning() override { return false; }
  uint8_t* Record(int h) override {
    auto it = records.find(h);
    return it == records.end() ? nullptr : it->second.data();
  }
  bool AvatarLive(int a) override { return a >= 11 && a <= 13; }
  int AvatarCharacter(int a) override { return AvatarLive(a) ? 90 + a : -1; }
  int PartyAvatar(int slot) override { return slot < 3 ? 11 + slot : -1; }
  int AvatarThing(int) override { return -1; }
  void ShowPopup(int, int) override {}
  void PlaySound(int, int, int) override {}
  void PlaySoundAt(int, int, int) override {}
  int Roll(int count, int sides, int bonus) override { return count * sides + bonus; }
};

class PickerPanel : public menutest::UiInstall {
 protected:
  void SetUp() override {
    UiInstall::SetUp();
    RestoreMenuTable();
    InitGameMenus();
    put_texts({{1472, "Heal whom?"}, {1473, "Cancel"}, {1480, "Raise whom?"}, {1481, "Cancel"}});
    ResetItemEffects();
    for (int i = 0; i < 3; ++i) {
      auto& r = world_.records[101 + i];
      r.fill(0);
      r[72] = static_cast<uint8_t>(i == 2 ? 0 : 4);  // the third has fallen
      r[79] = 20;
      r[107] = static_cast<uint8_t>(11 + i);
      std::strcpy(reinterpret_cast<char*>(r.data() + 114), i == 0 ? "Anselm" : i == 1 ? "Berta" : "Corvin");
    }
    set_effect_world(&world_);
  }
  void TearDown() override {
    set_effect_world(nullptr);
    ResetItemEffects();
    UiInstall::TearDown();
  }
  void ClickItem(int id) {
    int x = 0, y = 0, w = 0, h = 0;
    GetItemPos(PICKER_MENU, id, &x, &y);  // on the screen
    GetItemSize(PICKER_MENU, id, &w, &h);
    iMouseX = x + w / 2;
    iMouseY = y + h / 2;
    iMouseButton = 1;
    fMouseClick = 1;
    dispatch_regions();
    fMouseClick = 0;
  }
  PartyWorld world_;
};

TEST_F(PickerPanel, HealPickerHealsTheMemberClicked) {
  OpenHealTargetPicker(OwnerWord(101, 170), 0x03010800);
  ASSERT_TRUE(IsMenuOpen(PICKER_MENU));
  const char* heading = nullptr;
  GetItemText(PICKER_MENU, 2, &heading);
  ASSERT_NE(heading, nullptr);
  EXPECT_STREQ(heading, "Heal whom?");
  DrawMenus();  // the frame's paint names the members
  ClickItem(4);  // the second member
  EXPECT_FALSE(IsMenuOpen(PICKER_MENU));
  EXPECT_EQ(RecordHitPoints(world_.Record(102)), 12);  // 1d8 at its highest
  EXPECT_EQ(RecordHitPoints(world_.Record(101)), 4);
  // Esc closes it without a pick; the fourth button has no member.
  OpenHealTargetPicker(OwnerWord(101, 170), 0x03010800);
  ClickItem(6);
  EXPECT_TRUE(IsMenuOpen(PICKER_MENU));
  KeyTable[0x1B] = 0x81;
  dispatch_regions();
  EXPECT_FALSE(IsMenuOpen(PICKER_MENU));
  EXPECT_EQ(RecordHitPoints(world_.Record(101)), 4);
}

TEST_F(PickerPanel, RaisePickerListsOnlyTheFallen) {
  OpenRaiseTargetPicker(101, 82);
  ASSERT_TRUE(IsMenuOpen(PICKER_MENU));
  DrawMenus();
  EXPECT_EQ(Picker().raiseList[0], 103);
  EXPECT_EQ(Picker().raiseList[1], -1);
  ClickItem(4);  // nobody there
  EXPECT_TRUE(IsMenuOpen(PICKER_MENU));
  ClickItem(3);
  EXPECT_FALSE(IsMenuOpen(PICKER_MENU));
  EXPECT_EQ(RecordHitPoints(world_.Record(103)), 20);
}

}  // namespace
