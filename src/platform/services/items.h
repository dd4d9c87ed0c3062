// Items as the rest of the game calls them. NullItems is the game without
// them: no timed effects, items moved by another machine ignored, and every
// inventory item read from a saved game accepted.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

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
  virtual int CatalogueThingKind(int row) = 0;
  virtual int CatalogueRowClass(int row) = 0;
  virtual bool ThingKindScores(int kind) = 0;
  // A leader's spells before a field battle (by character handle): every
  // memorised count cleared and the quick slots emptied, then one more use
  // of a row memorised (false when the row is not held or the character's
  // rule refuses; a held row with uses is readied in a free quick slot).
  virtual void ForgetSpells(int character) = 0;
  virtual bool MemorizeSpell(int character, int row) = 0;
  // A character dies: the timed effects it owns end (by character handle).
  virtual void EndOwnerEffects(int character) = 0;
  // The 3D scenes: every timed effect ends when a scene is unloaded; a thing
  // picked in an exploring scene may be an item to pick up.
  virtual void EndAllTimedEffects() = 0;
  virtual void PickUpItem(int button, int thing, int kind) = 0;
  // Whether the adventure party carries a thing of the kind (the keys and
  // gems of locked doors); without items it carries nothing.
  virtual bool PartyHasKey(int kind) = 0;
  // The thing slot of the first present quest guardian, -1 none (the
  // automap's quest marker when the quest item is gone).
  virtual int FindQuestGuardian() = 0;
  // ---- the debug line's reach into the items ----
  // The character whose inventory screen is open (-1: none).
  virtual int InventoryOwner() = 0;
  // Whether the catalogue holds the row.
  virtual bool CatalogueRowExists(int row) = 0;
  // Adds count of a catalogue row to a character's inventory with the item
  // messages stifled; bit 0 of the answer: the item was added.
  virtual int AddCatalogueItem(int owner, int row, int count) = 0;
  // Calls a catalogue row's handler as a use by the character.
  virtual void UseCatalogueRow(int row, int owner) = 0;
  // The victory panel with the quest items' victory test.
  virtual void ShowQuestVictoryPanel() = 0;
  // Whether reading the saved inventories applies the carried and worn
  // items' effects again (only then do the records' adjustment and
  // override slots start from zero on loading).
  virtual bool RebuildsItemEffects() = 0;
  // What the actors and the party ask of a character's inventory (by
  // character handle): whether the thing kind is a solid item a missile
  // stops at, whether the first record of a row has charges, a quick slot's
  // pool index (-1 empty), using a quick slot, giving one item (the AddItem
  // result, 0 nothing), and a message to a row's handler (0 none).
  // Without items the kind alone decides (the field-battle test is the
  // caller's): kind 150 and up, no missile or corpse kind 409..422.
  virtual int ItemKindAllowed(int kind) = 0;
  virtual int InventoryHasCharges(int character, int row) = 0;
  virtual int GetQuickSlot(int character, int slot) = 0;
  // The catalogue row of the item in a quick slot (-1 empty): the battle's
  // magic page names it.
  virtual int QuickSlotRow(int character, int slot) = 0;
  virtual void UseQuickSlot(int character, int slot) = 0;
  virtual int GiveItem(int character, int row) = 0;
  virtual uint32_t SendItemMessage(int character, int row, int message) = 0;
  // ---- timed effects and regeneration (item effects) ----
  // Every timed effect dropped without a message, and the regeneration list
  // emptied: the characters are freed or loaded. A field battle's end holds
  // the timed effects (no message) until the realm map lets them go on.
  virtual void ClearTimedEffects() = 0;
  virtual void ResetRegeneration() = 0;
  virtual void HoldTimedEffects(bool hold) = 0;
  // ---- the characters' inventories (the character store and saved games) ----
  // Whether the items keep every character's inventory (in their pool, the
  // record's inventory bytes its head); otherwise the character store keeps
  // the saved game's {row, count} lists as read.
  virtual bool KeepsInventories() = 0;
  // A new empty inventory in the character's record / the records of its
  // inventory given back (by character handle).
  virtual void OpenInventory(int character, int32_t character_id) = 0;
  virtual void CloseInventory(int character) = 0;
  // The saved game's inventory block of a character: a 32-bit count, then
  // {row, count} 16-bit pairs in list order, a worn item's count negated.
  virtual void WriteInventoryBlock(int character, std::vector<uint8_t>& out) = 0;
  // Reads such a block into the character's new inventory (worn items worn
  // again); false when the block is refused.
  [[nodiscard]] virtual bool ReadInventoryBlock(int character, const uint8_t* data, size_t size) = 0;
  // AddItem on a character's inventory (the result byte; 0 when none).
  virtual int AddInventoryItem(int character, int row, int count, int broadcast) = 0;
  // ---- the inventory screen ----
  // Opens the inventory screen of a character (by handle); a handle that
  // names no character record opens nothing.
  virtual void ShowInventory(int character) = 0;
  // The screen's preparation mode (spells memorised and forgotten, gifts to
  // the party's candidates) for the next opening; cleared by Done.
  virtual void SetInventoryPrepMode(int on) = 0;
  // ---- items: the inventory screen closed by others ----
  // A scene's end closes the inventory screen: an item on its way to
  // another character goes back to its giver, the modes end.
  virtual void CloseInventoryScreen() = 0;
};

class NullItems final : public ItemService {
 public:
  void TickTimedEffects(int32_t) override {}
  void ApplyRemoteAddItem(int, int, int) override {}
  void ApplyRemoteRemoveItem(int, int) override {}
  bool ValidInventoryItem(int, int) override { return true; }
  bool RebuildsItemEffects() override { return false; }
  int CatalogueThingKind(int row) override { return 0; }
  int CatalogueRowClass(int row) override { return 0; }
  bool ThingKindScores(int kind) override { return false; }
  void ForgetSpells(int character) override {}
  bool MemorizeSpell(int character, int row) override { return false; }
  void EndOwnerEffects(int character) override {}
  void EndAllTimedEffects() override {}
  void PickUpItem(int button, int thing, int kind) override {}
  bool PartyHasKey(int kind) override { return false; }
  int FindQuestGuardian() override { return -1; }
  int InventoryOwner() override { return -1; }
  bool CatalogueRowExists(int row) override { return false; }
  int AddCatalogueItem(int owner, int row, int count) override { return 0; }
  void UseCatalogueRow(int row, int owner) override {}
  void ShowQuestVictoryPanel() override {}
  int ItemKindAllowed(int kind) override { return kind >= 150 && (kind < 409 || kind > 422) ? 1 : 0; }
  int InventoryHasCharges(int character, int row) override { return 0; }
  int GetQuickSlot(int character, int slot) override { return -1; }
  int QuickSlotRow(int character, int slot) override { return -1; }
  void UseQuickSlot(int character, int slot) override {}
  int GiveItem(int character, int row) override { return 0; }
  uint32_t SendItemMessage(int character, int row, int message) override { return 0; }
  void ClearTimedEffects() override {}
  void ResetRegeneration() override {}
  void HoldTimedEffects(bool hold) override {}
  bool KeepsInventories() override { return false; }
  void OpenInventory(int character, int32_t character_id) override {}
  void CloseInventory(int character) override {}
  void WriteInventoryBlock(int character, std::vector<uint8_t>& out) override {}
  bool ReadInventoryBlock(int character, const uint8_t* data, size_t size) override { return false; }
  int AddInventoryItem(int character, int row, int count, int broadcast) override { return 0; }
  void ShowInventory(int character) override {}
  void SetInventoryPrepMode(int on) override {}
  void CloseInventoryScreen() override {}
};

ItemService& items();
// Installs the items subsystem (nullptr: NullItems); returns the one before.
ItemService* set_items(ItemService* impl);
// Whether items (or a stand-in for them) are installed: only then are the
// worn items' effects on a character applied again when a saved game's
// inventories are read.
bool items_installed();
