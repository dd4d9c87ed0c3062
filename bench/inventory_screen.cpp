// One paint of the inventory screen: a regent's six magic items with their
// icons and six readied items in the quick slots, so that twelve icon
// pictures are loaded and released in the paint (target: at most 2 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_kit.h"
#include "gamestate/world.h"
#include "host/host.h"
#include "items/inventory.h"
#include "frontend/menu_table.h"
#include "items/inventory_screen.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/picture.h"
#include "ui/menu.h"

namespace {

constexpr int OWNER = 0x7F10;
uint8_t g_record[173];
uint8_t* record_of(int handle) { return handle == OWNER ? g_record : nullptr; }

void BM_PaintInventoryScreen(benchmark::State& state) {
  const std::string dir = benchkit::demo_install();
  if (dir.empty()) std::abort();
  host::select_backend(true);
  dv::set_install_dir(dir);
  MemInit(4098, 3072, 14000, 0);
  install_picture_type();
  LoadInitialGame();
  SetMenuTable(MenuTable, MENU_TABLE_SIZE);
  std::strcpy(reinterpret_cast<char*>(g_record + 114), "Mormir");
  CharacterAccess a;
  a.record = record_of;
  SetCharacterAccess(a);
  Inventory* inv = CharacterInventoryOf(OWNER);
  InitInventory(inv, OWNER, 1031);
  for (int row : {56, 57, 58, 59, 60, 61}) AddItem(inv, row, 1, 0);   // potions: listed and readied
  for (int row : {78, 79, 80, 39, 40, 41}) AddItem(inv, row, 1, 0);  // more magic items
  InventoryPanel.tab = 1;
  ShowInventory(0, OWNER);
  for (int n = 0; n < 6; ++n) inv->set_slot(n, InventoryListRecord(n));
  SelectInventoryRow(0, 0);
  if (!IsMenuOpen(MENU_INVENTORY)) state.SkipWithError("the inventory screen did not open");
  for (auto _ : state) PaintInventoryScreen(0, 0);
  CloseMenu(MENU_INVENTORY);
  SetCharacterAccess({});
}
BENCHMARK(BM_PaintInventoryScreen)->Unit(benchmark::kMillisecond);

}  // namespace
