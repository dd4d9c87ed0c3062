/*
 * Turns a click on a thing of the scene into its name, a fallen member's inventory or an item in
 * the party leader's inventory. PickUpThing drives it: it finds the item row, checks reach and
 * leader, and takes the thing out of the scene only once AddItem has accepted it. Taking an item
 * from a guarded scene also worsens the relations of two realms. The quest item then ends a
 * multiplayer adventure or opens the victory panel, whose painter and button are set as menu
 * handlers just before it opens.
 */
#include "items/pick_up.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "engine3d/scene.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "items/catalogue.h"
#include "items/inventory.h"
#include "items/item_helpers.h"
#include "items/item_service.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/safe_format.h"
#include "platform/seams.h"
#include "platform/services/actors.h"
#include "platform/services/adventures.h"
#include "platform/services/net_session.h"
#include "platform/services/sound.h"
#include "platform/strtable.h"
#include "platform/timers.h"
#include "ui/menu.h"
#include "ui/popups.h"
#include "ui/text.h"

namespace {

constexpr int MENU_VICTORY = 34;
constexpr int REACH = 300;  // farthest a party leader reaches for an item

std::string thing_kind_name(int kind) {
  // An unloaded table or a kind outside it gives an empty name, so callers can use the result
  // without a check.
  if (!TTypes || kind < 0 || kind >= TTYPE_ROWS) return "";
  return text_of(kind_row_text(TTypes[kind]));
}

// The relation of a toward b: at most 2 from now on (the whole byte is
// written, dropping what its high nibble held).
void lower_to_two(int a, int b) {
  // Only the low nibble is compared, and a relation already at 2 or below keeps its whole byte.
  // 0x35 becomes 0x02, while 0x31 stays as it is.
  if ((RealmStatus[a][b] & 0x0F) <= 2) return;
  const int value = 2;
  // In a multiplayer game the change goes out through PublishMapField instead of being written
  // directly here.
  if (net_session().IsMultiPlayerGame())
    PublishMapField(MAP_STATUS, a, b, value, 1);
  else
    RealmStatus[a][b] = static_cast<uint8_t>(value);
}

// A click on a thing that is no item: a fallen member's body opens its
// inventory.
void open_fallen_member(int thing) {
  for (int slot = 0; slot < PARTY_SLOTS; ++slot) {
    const int avatar = adventures().PartyMemberHandle(slot);
    if (avatar < 0 || actors().AvatarBodyThing(avatar) != thing) continue;
    const int character = actors().AvatarCharacter(avatar);
    if (character < 0) continue;
    const uint8_t* r = adventures().CharacterRecordBytes(character);
    // A living member's inventory does not open this way: the hit points must be below 1.
    if (r && adventures().CurrentHitPoints(character) < 1) items().ShowInventory(character);
  }
}

// The quest item was taken.
void quest_item_taken() {
  RefreshMenus();
  if (net_session().IsMultiPlayerGame()) {
    adventures().EndAdventure(1);
  } else {
    OpenQuestItemPanel();
  }
  RefreshMenus();
  adventures().QuestItemTaken();
}

}  // namespace

// The adventure sites that are a realm's hold: its keeps, halls and gates.
const char* const GuardedCastleScenes[GUARDED_CASTLE_SCENES] = {"glimhold", "sunkkeep", "gloamspr", "shadowgt",
                                                                "emberhal", "ashthron", "frostvlt"};

// The names in the list are exactly eight characters long, so a match on eight guarantees that
// name[8] can be read, and requiring the end there rejects longer names. GLIMHOLD matches,
// glimhold2 does not.
bool IsGuardedCastleScene(const char* name) {
  if (!name) return false;
  for (const char* s : GuardedCastleScenes)
    if (strncasecmp(name, s, 8) == 0 && name[8] == '\0') return true;
  return false;
}

// The values -2 and 15 and a realm paired with itself are left out before the range check, which
// keeps s within the rows and h within the columns of the matrix.
void MarkCastleTheft(int s, int h) {
  if (s == -2 || s == 15 || h == -2 || h == 15 || s == h) return;
  if (s < 0 || h < 0 || s >= REALM_COUNT || h >= MATRIX_COLUMNS) return;
  lower_to_two(s, h);
  // The way back swaps row and column, so both indices are checked again against the other
  // dimension.
  if (s < MATRIX_COLUMNS && h < REALM_COUNT) lower_to_two(h, s);
}

void PickUpThing(int button, int thing) {
  if (!mythings || thing < 0 || thing >= MAX_THINGS) return;
  const ThingRecord& t = mythings[thing];
  // Copied now because it is still needed for the chat line and the quest test after the thing has
  // been freed.
  const int kind = t.kind;
  if (button == 2) {
    if (TTypes && kind >= 0 && kind < TTYPE_ROWS) ShowInfoBox(kind_row_text(TTypes[kind]));
    return;
  }
  const int row = ItemRowOfLyingThing(thing);
  if (row == NO_ITEM_ROW) {
    open_fallen_member(thing);
    return;
  }
  // The distance to the view is kept in 1/256 map units.
  if ((t.distance >> 8) > REACH) {
    // The shift drops the fraction, so a distance of 77055 still counts as 300 and passes, while
    // 77056 gives 301 and is too far.
    sound().play(32361, 1, -1);
    return;
  }
  const int leader = adventures().PartyLeaderHandle();
  if (leader < 0) {
    DebugTrace("BLKPTR returned NULL\n");
    return;
  }
  const int character = actors().AvatarCharacter(leader);
  if (character < 0) return;
  Inventory* inv = CharacterInventoryOf(character);
  if (!inv) return;
  const uint8_t flags = AddItem(inv, row, 1, 1);
  // Without ADD_TAKEN the thing stays in the scene, and the other flags only choose between a
  // popup and a sound.
  if (!(flags & ADD_TAKEN)) {
    const std::string title = text_of(1586);
    if (flags & ADD_FULL)
      ShowDescriptionPopup(title.c_str(), text_of(1590).c_str());
    else if (flags & ADD_NOT_KEPT)
      sound().play(9120, 0, -1);
    else
      ShowDescriptionPopup(title.c_str(), text_of(1592).c_str());
    return;
  }
  const SCENE* scene = current_scene();
  if (scene && IsGuardedCastleScene(scene->sceneName)) MarkCastleTheft(adventures().AdventureSiteRealm(), HomeRealm);
  // The thing leaves the scene only here, after the inventory took the item, so it is neither lost
  // nor doubled.
  free_thing(thing);
  unlink_thing(thing);
  if (net_session().IsMultiPlayerGame()) {
    const std::string line = " picked up " + thing_kind_name(kind);
    net_session().SendChatLine(line.c_str(), -1);
  }
  if (kind == get_quest_thing_type()) quest_item_taken();
  // Played after the quest branch, because OpenQuestItemPanel stops all sounds and would cut it
  // off.
  sound().play(CatalogueRowClass(row) == ITEM_MAGIC ? 9130 : 9120, 0, -1);
  if (flags & ADD_LIMIT) DebugTrace("last item just added\n");
}

void OpenQuestItemPanel() {
  SetItemHandler(MENU_VICTORY, 0, PaintQuestItemPanel, 0, 0);
  SetItemHandler(MENU_VICTORY, 1, QuestItemPanelButton, 1, 'D');
  SetItemText(MENU_VICTORY, 1, 114, 31);
  sound().stop_all();
  sound().resume_music();
  sound().play_music(112);
  sound().suspend_music();
  MusicTrack = 5;
  OpenMenu(MENU_VICTORY);
}

intptr_t PaintQuestItemPanel(intptr_t, intptr_t) {
  int x = 0, y = 0;
  // Nothing is drawn unless the panel is open and its position is known.
  if (GetItemPos(MENU_VICTORY, 0, &x, &y) != 0 || !IsMenuOpen(MENU_VICTORY)) return 0;
  PrintText(x + 60, y + 20, text_of(306).c_str(), 31);
  SetFont(3);
  const int kind = get_quest_thing_type();
  const int row = ItemRowOfThing(kind);
  // The catalogue row's classNumber serves as the text number of the legend; a kind without a row
  // gets an empty one.
  const std::string legend = row != NO_ITEM_ROW ? text_of(ItemCatalogue[row].classNumber) : "";
  const std::string first = dv::SafeFormat(text_of(309), {thing_kind_name(kind).c_str(), legend.c_str()});
  // The height returned places the next paragraph: with y at 40 and a height of 36 it starts at
  // 176.
  const int height = PrintText(x + 27, y + 100, first.c_str(), 1);
  const int realm = adventures().AdventureSiteRealm();
  const char* seat = realm >= 0 && realm < REALM_COUNT ? SeatName(realm) : nullptr;
  // Without an adventure's realm (the debug line's panel) there is no seat
  // to carry the item home to.
  if (seat && *seat) {
    const std::string second = dv::SafeFormat(text_of(310), {seat});
    PrintText(x + 27, y + 100 + height, second.c_str(), 1);
  }
  return 0;
}

intptr_t QuestItemPanelButton(intptr_t word, intptr_t) {
  const int item = static_cast<int>(word & 0xFFFF);
  // Draws the button pressed and then released, four ticks each, so the click is seen before the
  // menu closes.
  for (int pressed = 1; pressed >= 0; --pressed) {
    SetItemPressed(MENU_VICTORY, item, pressed);
    DrawMenus();
    present_frame();
    wait_ticks(4);
  }
  CloseMenu(MENU_VICTORY);
  RefreshMenus();
  return 0;
}
