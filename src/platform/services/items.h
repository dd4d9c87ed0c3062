// Items as the rest of the game calls them. NullItems is the game without
// them: no timed effects, items moved by another machine ignored, and every
// inventory item read from a saved game accepted.
#pragma once
#include <cstdint>

class ItemService {
 public:
  virtual ~ItemService() = default;
  // The frame task of timed item effects (its user word).
  virtual void TickTimedEffects(int32_t user) = 0;
  // Items moved by another machine (realm requests 0x1000 and 0x1001).
  virtual void ApplyRemoteAddItem(int v1, int v2, int v3) = 0;
  virtual void ApplyRemoteRemoveItem(int v1, int v2) = 0;
  // Whether an inventory item read from a saved game (row 1..263) is one
  // the items accept; the reader skips an item refused here.
  virtual bool ValidInventoryItem(int row, int count) = 0;
  // The item catalogue as the realm score reads it: a row's thing kind and
  // class byte (0 for an unknown row), and whether items of a thing kind
  // count towards the score (bit 1 of the kind's fourth flag byte).
  virtual int CatalogueThingKind(int row) { return 0; }
  virtual int CatalogueRowClass(int row) { return 0; }
  virtual bool ThingKindScores(int kind) { return false; }
  // A leader's spells before a field battle (by character id): every
  // memorised count cleared, then one more use of a spell row memorised
  // (false when the row is not held or the character's rule refuses).
  virtual void ForgetSpells(int character_id) {}
  virtual bool MemorizeSpell(int character_id, int row) { return false; }
  // A character dies: the timed effects it owns end (by character handle).
  virtual void EndOwnerEffects(int character) {}
  // The 3D scenes: every timed effect ends when a scene is unloaded; a thing
  // picked in an exploring scene may be an item to pick up.
  virtual void EndAllTimedEffects() {}
  virtual void PickUpItem(int button, int thing, int kind) {}
  // Whether the adventure party carries a thing of the kind (the keys and
  // gems of locked doors); without items it carries nothing.
  virtual bool PartyHasKey(int kind) { return false; }
  // The thing slot of the first present quest guardian, -1 none (the
  // automap's quest marker when the quest item is gone).
  virtual int FindQuestGuardian() { return -1; }
};

class NullItems : public ItemService {
 public:
  void TickTimedEffects(int32_t) override {}
  void ApplyRemoteAddItem(int, int, int) override {}
  void ApplyRemoteRemoveItem(int, int) override {}
  bool ValidInventoryItem(int, int) override { return true; }
};

ItemService& items();
// Installs the items subsystem (nullptr: NullItems); returns the one before.
ItemService* set_items(ItemService* impl);
// Whether items (or a stand-in for them) are installed: only then are the
// worn items' effects on a character applied again when a saved game's
// inventories are read.
bool items_installed();
