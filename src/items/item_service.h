// The items subsystem as the rest of the game reaches it (ItemService of
// platform/services): the catalogue's answers, the inventories of the
// characters by handle, and the realm requests of other machines.
#pragma once
#include "items/inventory.h"
#include "platform/services/items.h"

class ItemsCore : public ItemService {
 public:
  void TickTimedEffects(int32_t) override {}
  void ApplyRemoteAddItem(int v1, int v2, int v3) override;
  void ApplyRemoteRemoveItem(int v1, int v2) override;
  bool ValidInventoryItem(int row, int count) override;
  int CatalogueThingKind(int row) override;
  int CatalogueRowClass(int row) override;
  bool ThingKindScores(int kind) override;
  // The saved inventories are still read as lists beside the records: the
  // slot bytes stay as saved.
  bool RebuildsItemEffects() override { return false; }
  int ItemKindAllowed(int kind) override;
  int InventoryHasCharges(int character, int row) override;
  int GetQuickSlot(int character, int slot) override;
  void UseQuickSlot(int character, int slot) override;
  int GiveItem(int character, int row) override;
  uint32_t SendItemMessage(int character, int row, int message) override;
  // A click on a thing of an exploring scene: the right button names it;
  // taking an item needs the party's leader, which no adventure party
  // gives yet, so nothing is taken.
  void PickUpItem(int button, int thing, int kind) override;
  int FindQuestGuardian() override;
  // Keys and the quest item: what the adventure party carries.
  bool PartyHasKey(int kind) override;
};

ItemsCore& items_core();
