// The game's own effect world finds the adventure party through the
// adventures: the member table's avatars slot by slot, and nobody outside
// the four slots or without adventures.
#include <gtest/gtest.h>

#include "items/effect_world.h"
#include "platform/services/adventures.h"
#include "testkit/service_bases.h"

namespace {

class PartyOfThree : public testkit::AdventuresBase {
 public:
  int PartyMemberHandle(int slot) override {
    ++asked;
    return slot >= 0 && slot < 3 ? 40 + slot : -1;
  }
  int asked = 0;
};

}  // namespace

TEST(PartyWorld, PartyAvatarsComeFromTheAdventuresMemberTable) {
  EffectWorld* before_world = set_effect_world(nullptr);  // the game's own
  PartyOfThree party;
  AdventureService* before = set_adventures(&party);
  EffectWorld& w = effect_world();
  EXPECT_EQ(w.PartyAvatar(0), 40);
  EXPECT_EQ(w.PartyAvatar(2), 42);
  EXPECT_EQ(w.PartyAvatar(3), -1);
  const int asked = party.asked;
  EXPECT_EQ(w.PartyAvatar(-1), -1);
  EXPECT_EQ(w.PartyAvatar(4), -1);
  EXPECT_EQ(party.asked, asked);  // slots outside the four ask nobody
  set_adventures(nullptr);
  EXPECT_EQ(w.PartyAvatar(0), -1);
  set_adventures(before);
  set_effect_world(before_world);
}
