#include "items/item_service.h"

#include "platform/services/adventures.h"

#include "engine3d/scene.h"
#include "engine3d/thing_kinds.h"
#include "items/inventory_io.h"
#include "engine3d/things.h"
#include "ui/popups.h"

ItemsCore& items_core() {
  static ItemsCore core;
  return core;
}

void ItemsCore::ApplyRemoteAddItem(int v1, int v2, int v3) { ::ApplyRemoteAddItem(v1, v2, v3); }
void ItemsCore::ApplyRemoteRemoveItem(int v1, int v2) { ::ApplyRemoteRemoveItem(v1, v2); }

bool ItemsCore::ValidInventoryItem(int row, int) { return row >= 1 && row < ITEM_ROWS; }

int ItemsCore::CatalogueThingKind(int row) {
  if (row < 0 || row >= ITEM_ROWS) return 0;
  return ItemCatalogue[row].thingKind;
}

int ItemsCore::CatalogueRowClass(int row) { return ::CatalogueRowClass(row); }

bool ItemsCore::ThingKindScores(int kind) {
  if (!TTypes || kind < 0 || kind >= TTYPE_ROWS) return false;
  return (TTypes[kind].flagD & 0x02) != 0;
}

int ItemsCore::ItemKindAllowed(int kind) {
  if (kind < 150 || (kind >= 409 && kind <= 422)) return 0;
  const SCENE* s = current_scene();
  return s && s->kind != 0 ? 1 : 0;
}

int ItemsCore::InventoryHasCharges(int character, int row) {
  Inventory* inv = CharacterInventoryOf(character);
  return inv ? ::InventoryHasCharges(inv, row) : 0;
}

int ItemsCore::GetQuickSlot(int character, int slot) {
  Inventory* inv = CharacterInventoryOf(character);
  return inv ? ::GetQuickSlot(inv, slot) : -1;
}

void ItemsCore::UseQuickSlot(int character, int slot) {
  if (Inventory* inv = CharacterInventoryOf(character)) ::UseQuickSlot(inv, slot);
}

int ItemsCore::GiveItem(int character, int row) {
  Inventory* inv = CharacterInventoryOf(character);
  return inv ? ::GiveItem(inv, row) : 0;
}

uint32_t ItemsCore::SendItemMessage(int character, int row, int message) {
  Inventory* inv = CharacterInventoryOf(character);
  return inv ? ::SendItemMessage(inv, row, message) : 0;
}

void ItemsCore::PickUpItem(int button, int thing, int kind) {
  (void)thing;
  if (button == 2) {
    if (TTypes && kind >= 0 && kind < TTYPE_ROWS) ShowInfoBox(kind_row_text(TTypes[kind]));
    return;
  }
}

bool ItemsCore::PartyHasKey(int kind) { return adventures().PartyCarriesThing(kind) != 0; }

int ItemsCore::FindQuestGuardian() {
  if (!mythings) return -1;
  for (int i = 0; i < MAX_THINGS; ++i) {
    const ThingRecord& t = mythings[i];
    if (!t.linked()) continue;
    if ((t.kind >= 566 && t.kind <= 572) || t.kind == 137) return i;
  }
  return -1;
}
