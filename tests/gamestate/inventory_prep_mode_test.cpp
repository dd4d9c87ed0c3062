// The realm map's panels end the inventory screen's preparation mode: every
// set-up of a panel mode, the map's own and the return to the last one
// included, tells the items so.
#include <gtest/gtest.h>

#include <vector>

#include "gamestate/domain_turn.h"
#include "gamestate/records.h"
#include "platform/services/items.h"
#include "platform/services/services.h"
#include "testkit/service_bases.h"

namespace {

struct PrepModes : testkit::ItemsBase {
  std::vector<int> set;
  void SetInventoryPrepMode(int on) override { set.push_back(on); }
};

}  // namespace

TEST(InventoryPrepMode, EveryPanelSetUpEndsThePreparation) {
  PrepModes items;
  ItemService* before = set_items(&items);
  const int phase = iDomainPhase;
  for (int mode : {1, 0, 2, 99}) {
    items.set.clear();
    SetDomainPanelMode(mode, 1);
    EXPECT_EQ(items.set, std::vector<int>{0}) << "mode " << mode;
  }
  iDomainPhase = phase;
  set_items(before);
}
