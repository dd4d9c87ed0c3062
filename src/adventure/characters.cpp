#include "adventure/characters.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adventure/character_play.h"
#include "adventure/character_rules.h"
#include "gamestate/records.h"
#include "items/catalogue.h"
#include "items/inventory_io.h"
#include "platform/bytes.h"
#include "platform/dice.h"
#include "platform/filecache.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/resfile.h"
#include "platform/services/items.h"

namespace {

constexpr int AVA_LINE = 127;   // at most 126 characters of a line
constexpr int CLASS_LINE = 81;  // class lines: at most 80

// The characters loaded into blocks of their own (their records' inventory
// bytes head their lists in the items' pool), marked by handle: the
// avatars read their records many times a frame.
struct TemporaryMarks {
  std::vector<uint8_t> mark = std::vector<uint8_t>(0x8000, 0);
  bool has(int h) const { return h >= 0 && h < 0x8000 && mark[static_cast<size_t>(h)]; }
  void set(int h, bool on) {
    if (h >= 0 && h < 0x8000) mark[static_cast<size_t>(h)] = on ? 1 : 0;
  }
} g_temporary;

bool keeps_inventories() { return items().KeepsInventories(); }

// The initial inventory and the level grants of a character whose record is
// in place behind its handle.
void fill_initial_inventory(int handle, int32_t id) {
  if (Inventory* inv = CharacterInventory(handle)) LoadInitialInventory(inv, handle, id);
}

int table_row(int handle) {
  const int row = handle - CHARACTER_TABLE_HANDLE;
  return row >= 1 && row <= LAST_REGENT ? row : 0;
}

// The lines of an AVA file, read from the stream a block at a time and cut
// in place: the same lines as ReadNonBlankLine gives (a line longer than the
// buffer goes on in the next one), without a call into the stream per line.
// What was read beyond the last line taken goes back to the stream at the
// end.
class AvaLines {
 public:
  explicit AvaLines(FILE* f) : f_(f) {}
  AvaLines(const AvaLines&) = delete;
  AvaLines& operator=(const AvaLines&) = delete;
  ~AvaLines() {
    if (f_ && pos_ < len_) std::fseek(f_, -static_cast<long>(len_ - pos_), SEEK_CUR);
  }

  // As ReadNonBlankLine(f, buffer, size).
  int next(char* buffer, int size) {
    if (!f_) {
      if (buffer && size > 0) buffer[0] = '\0';
      return -1;
    }
    return NextNonBlankLine(buffer, size, [this](char* b, int n) { return raw_line(b, n); });
  }

 private:
  // As fgets(buffer, size, f) != nullptr: up to size - 1 bytes, through the
  // first newline.
  bool raw_line(char* buffer, int size) {
    size_t room = static_cast<size_t>(size) - 1;
    size_t got = 0;
    while (room > 0) {
      if (pos_ == len_ && !fill()) break;
      const size_t avail = std::min(room, len_ - pos_);
      const char* from = block_ + pos_;
      const void* nl = std::memchr(from, '\n', avail);
      const size_t take = nl ? static_cast<size_t>(static_cast<const char*>(nl) - from) + 1 : avail;
      std::memcpy(buffer + got, from, take);
      got += take;
      pos_ += take;
      room -= take;
      if (nl) break;
    }
    buffer[got] = '\0';
    return got > 0;
  }

  bool fill() {
    if (eof_) return false;
    pos_ = 0;
    len_ = std::fread(block_, 1, sizeof block_, f_);
    if (len_ < sizeof block_) eof_ = true;
    return len_ > 0;
  }

  FILE* f_;
  char block_[1024];
  size_t pos_ = 0, len_ = 0;
  bool eof_ = false;
};

// One AVA line; false (and the message traced) when the file has no more.
bool ava_line(AvaLines& f, char* buf, const char* missing) {
  if (f.next(buf, AVA_LINE) >= 0) return true;
  if (missing) DebugTrace("%s", missing);
  return false;
}

// A number of a line, the value unchanged when the line does not convert.
long number_of(const char* line, long value) {
  long v = 0;
  return ScanLong(line, v) ? v : value;
}

// Up to count numbers of a line, white space between them, as scanf's
// "%ld %ld ..." reads them: how many were read.
int numbers_of(const char*& p, long* v, int count) {
  int n = 0;
  while (n < count && ScanLong(p, v[n])) {
    ++n;
    SkipSpace(p);
  }
  return n;
}

// "(a b c)" at p, as scanf's "(%ld %ld %ld)" reads it (the parentheses
// where they stand, white space inside): how many numbers were read, and
// whether the closing parenthesis followed them.
int dice_of(const char*& p, long* v, bool& closed) {
  closed = false;
  if (*p != '(') return 0;
  ++p;
  int n = 0;
  while (n < 3 && ScanLong(p, v[n])) {
    if (++n < 3) SkipSpace(p);
  }
  if (n == 3 && *p == ')') {
    ++p;
    closed = true;
  }
  return n;
}

DiceRecord parsed_dice(long c, long s, long b) {
  return {static_cast<int8_t>(c), static_cast<int8_t>(s), static_cast<int8_t>(b)};
}

// The hit points, armour class and THAC0 that an AVA file leaves open.
void complete_record(CharacterRecord& r) {
  const ClassEntry& a = r.classes[0];
  const ClassEntry& b = r.classes[1];
  if (r.hitPoints == 0) {
    if (r.hitDice.count != 0) {
      r.hitPoints = DiceRoll(r.hitDice);
    } else if (a.cls != NO_CLASS) {
      int hp = DiceRoll(LevelHitDice(a.cls, a.level));
      if (b.cls != NO_CLASS) hp = (hp + DiceRoll(LevelHitDice(b.cls, b.level))) / 2;
      r.hitPoints = static_cast<int16_t>(hp);
    }
  }
  if (r.fullHitPoints == 0) r.fullHitPoints = r.hitPoints;
  if (r.armourType != 0) r.armourClass = static_cast<int8_t>(ArmourClassOfType(r.armourType));
  if (r.thac0 == 0) {
    int t = 20;
    if (a.cls != NO_CLASS) {
      t = LevelThac0(a.cls, a.level);
      if (b.cls != NO_CLASS) t = std::min(t, LevelThac0(b.cls, b.level));
    }
    r.thac0 = static_cast<int8_t>(t);
  }
}

using dv::scene_id_name;

// A record loaded for a character id made its own: its handle, an empty
// inventory header and cleared slots (ids 130 and 143 resist magic).
void make_loaded_record(CharacterRecord& r, int32_t id, int handle) {
  r.handle = static_cast<int16_t>(handle);
  r.inventory.fill(0);
  ClearCharacterSlots(r);
  if ((id == 130 || id == 143) && r.adjust[11] == 0) r.adjust[11] = 95;
  r.avatar = -1;
}

// A character from its files: the record with cleared slots, its initial
// inventory and grants. False when no file loads.
bool load_from_files(int32_t id, SavedCharacter& out, int handle, AvaOptional* opt) {
  CharacterRecord r;
  dv::SceneIdName name = scene_id_name(id, "avd");
  if (!LoadAvdResource(name.c_str(), r, opt)) {
    if (!(id > 1000 && id < 3000)) return false;
    DebugTrace("Failed to load %s; trying default...\n", name.c_str());
    name = scene_id_name(1999, "avd");
    if (!LoadAvdResource(name.c_str(), r, opt)) return false;
  }
  make_loaded_record(r, id, handle);
  out.inventory.clear();
  EncodeCharacter(r, out.record);
  return true;
}

// The record of a character file as the resource type "AVD" keeps it: a
// file read once stays cached until the memory pool lets it go, so every
// character loaded from it meanwhile gets the same record (the hit points
// its text form rolled included). Without that type (a program that does
// not register it) the file is read anew. False when neither form opens.
bool character_resource(const char* name, int value, CharacterRecord& out) {
  if (FindResExtension(name) <= 0) return LoadAvdResource(name, out);
  const ResHandle h = GetResource(name, value, 0, 0);
  if (h < 0) return false;
  const auto* p = static_cast<const uint8_t*>(MemDeref(h));
  const bool ok = p && MemSize(h) >= CHARACTER_RECORD_SIZE;
  if (ok) {
    CharacterBytes bytes{};
    std::memcpy(bytes.data(), p, bytes.size());
    out = DecodeCharacter(bytes);
  }
  MemRelease(h);
  return ok;
}

bool keeps_regent_row(int id) { return id == 1049 || id == 1054 || id == 1055 || id == 1056 || id == 1999; }

// Race, classes, portrait and small values of a loaded character into its
// regent row.
void copy_into_regent(RegentRecord& g, const CharacterRecord& r, const AvaOptional& opt) {
  if (!keeps_regent_row(g.character_id)) {
    if (r.race != NO_RACE) g.set_attribute1(r.race & 0xFu);
    for (int k = 0; k < CHARACTER_CLASSES; ++k) {
      if (TableClass(r.classes[k].cls) == NO_CLASS) continue;  // none, or a class byte out of range
      const auto code = static_cast<uint32_t>(RegentClassCode(r.classes[k].cls));
      const auto level = static_cast<uint32_t>(EffectiveLevel(r, k)) & 0x3Fu;
      if (k == 0) {
        g.set_class1(code);
        g.set_level1(level);
      } else {
        g.set_class2(code);
        g.set_level2(level);
      }
    }
    const int icon = PortraitByThingType(r.ThingType);
    if (icon != 0 && icon != g.icon && g.icon >= 30 && g.icon <= 59) g.icon = static_cast<int16_t>(icon);
  }
  if (opt.value[2] >= 0) {
    g.set_attribute2(static_cast<uint32_t>(opt.value[0]) & 7u);
    g.set_attribute3(static_cast<uint32_t>(opt.value[1]) & 7u);
    g.set_regency_cap(static_cast<uint32_t>(opt.value[2]) & 0xFFu);
  }
}

}  // namespace

namespace {

template <typename Lines>
void read_class_entries(ClassEntry* first, Lines&& next_line) {
  char line[CLASS_LINE];
  for (int k = 0; k < CHARACTER_CLASSES; ++k) {
    if (next_line(line, CLASS_LINE) < 0) return;
    long v[3] = {0, 0, 0};  // class, level (read as a short), experience
    const char* p = line;
    const int n = numbers_of(p, v, 3);
    ClassEntry& e = first[k];
    if (n >= 2) e.level = static_cast<int8_t>(static_cast<short>(v[1]));
    if (n == 3) {
      e.cls = static_cast<uint8_t>(v[0]);
      e.experience = static_cast<int32_t>(v[2]);
      if (e.cls != NO_CLASS && e.cls < CLASS_COUNT && e.experience == 0)
        e.experience = ExperienceThreshold(e.cls, e.level) + 1;
    } else {
      e.cls = NO_CLASS;
    }
  }
}

}  // namespace

void ReadClassEntries(ClassEntry* first, FILE* stream) {
  read_class_entries(first, [stream](char* line, int size) { return ReadNonBlankLine(stream, line, size); });
}

bool ReadAvaFile(CharacterRecord& r, FILE* stream, AvaOptional* opt) {
  AvaLines f(stream);
  char line[AVA_LINE];
  if (!ava_line(f, line, "WARNING: No File version in AVA file.\n")) return false;
  if (!ava_line(f, line, "WARNING: No ThingType Id in AVA file.\n")) {
    r.ThingType = 0;
    return false;
  }
  r.ThingType = static_cast<int16_t>(number_of(line, r.ThingType));
  if (!ava_line(f, line, "WARNING: Missing  AVA Version number.\n")) return false;
  r.avaVersion = static_cast<uint8_t>(number_of(line, r.avaVersion));
  for (int i = 0; i < ABILITY_COUNT; ++i) {
    if (!ava_line(f, line, "WARNING: Missing AVA Ability info.\n")) return false;
    r.abilities[i] = static_cast<int8_t>(number_of(line, r.abilities[i]));
  }
  if (!ava_line(f, line, "WARNING: Missing AVA player race info.\n")) return false;
  r.race = static_cast<uint8_t>(number_of(line, r.race));
  if (!ava_line(f, line, "WARNING: Missing player name.\n")) return false;
  SetCharacterName(r, std::strcmp(line, "''") == 0 || std::strcmp(line, "\"\"") == 0 ? "" : line);
  if (!ava_line(f, line, "WARNING: Missing player title.\n")) return false;
  r.title = static_cast<uint8_t>(number_of(line, r.title));
  if (!ava_line(f, line, "WARNING: Missing player Name.\n")) return false;
  r.nameText = static_cast<uint8_t>(number_of(line, r.nameText));
  if (!ava_line(f, line, "WARNING: Missing player alignment data.\n")) return false;
  r.alignment = static_cast<uint8_t>(number_of(line, r.alignment));
  if (!ava_line(f, line, "WARNING: Missing player hit point data in AVA file.\n")) return false;
  r.hitPoints = static_cast<int16_t>(number_of(line, r.hitPoints));
  if (!ava_line(f, line, "WARNING: Missing Armor Class information in AVA file.\n")) return false;
  r.armourClass = static_cast<int8_t>(number_of(line, r.armourClass));
  if (!ava_line(f, line, "WARNING: Missing Armor type information in AVA file.\n")) return false;
  r.armourType = static_cast<uint8_t>(number_of(line, r.armourType));
  if (!ava_line(f, line, "WARNING: Missing Weapon type information in AVA file.\n")) return false;
  r.weaponType = static_cast<uint8_t>(number_of(line, r.weaponType));
  if (!ava_line(f, line, "WARNING: Missing Morale data in AVA file.\n")) return false;
  r.morale = static_cast<int16_t>(number_of(line, r.morale));
  if (!ava_line(f, line, "WARNING: Missing Full HitPt data in AVA file.\n")) return false;
  r.fullHitPoints = static_cast<int16_t>(number_of(line, r.fullHitPoints));
  if (!ava_line(f, line, "WARNING: Missing Thac0 data in AVA file.\n")) return false;
  r.thac0 = static_cast<int8_t>(number_of(line, r.thac0));
  if (!ava_line(f, line, "WARNING: Missing Damage Dice data in AVA file.\n")) return false;
  {
    long v[6] = {0, 0, 0, 0, 0, 0};
    const char* p = line;
    bool closed = false;
    const int n = dice_of(p, v, closed);
    if (n == 3) r.damageDice[0] = parsed_dice(v[0], v[1], v[2]);
    if (closed) {
      SkipSpace(p);
      if (dice_of(p, v + 3, closed) == 3) r.damageDice[1] = parsed_dice(v[3], v[4], v[5]);
    }
  }
  if (!ava_line(f, line, "WARNING: Missing Hit Dice data in AVA file.\n")) return false;
  {
    long v[3] = {0, 0, 0};
    const char* p = line;
    bool closed = false;
    if (dice_of(p, v, closed) == 3) r.hitDice = parsed_dice(v[0], v[1], v[2]);
  }
  if (!ava_line(f, line, "WARNING: Missing Experience Pts data in AVA file.\n")) return false;
  r.experienceValue = static_cast<int32_t>(number_of(line, r.experienceValue));
  read_class_entries(r.classes.data(), [&f](char* l, int size) { return f.next(l, size); });
  if (!ava_line(f, line, "Warning: Missing number of Attacks in AVA file.\n")) return false;
  r.attacks = static_cast<uint8_t>(number_of(line, r.attacks));
  for (int i = 0; i < 3; ++i) {
    if (!ava_line(f, line, nullptr)) break;
    if (opt) opt->value[i] = static_cast<int32_t>(number_of(line, opt->value[i]));
  }
  complete_record(r);
  return true;
}

bool LoadAvdResource(const char* name, CharacterRecord& out, AvaOptional* opt) {
  ClearCharacterRecord(out);
  if (FILE* f = CachedFopen(name, "rb")) {
    CharacterBytes bytes{};
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    CachedFclose(f);
    if (n == bytes.size()) {
      out = DecodeCharacter(bytes);
      return true;
    }
    DebugTrace("WARNING! %s is cut short (%zu of %d bytes).\n", name, n, CHARACTER_RECORD_SIZE);
    LogLineF("The character file \"%s\" is cut short; its text form is read instead.", name);
  }
  std::string text = name;
  if (!text.empty()) text.back() = 'A';
  FILE* f = CachedFopen(text.c_str(), "r");
  if (!f) {
    DebugTrace("WARNING! Unable to open file %s.\n", text.c_str());
    return false;
  }
  // A file missing lines gives what it has: the fields after the missing
  // line keep their cleared values and the record is not completed.
  if (!ReadAvaFile(out, f, opt))
    LogLineF("The character file \"%s\" is missing lines; what it has is loaded, without completion.", text.c_str());
  CachedFclose(f);
  return true;
}

MemHandle LoadAvdResourceBlock(const char* name, int value, int, int, int) {
  CharacterRecord r;
  if (!name || !LoadAvdResource(name, r)) return -1;
  const MemHandle h = MemAlloc(CHARACTER_RECORD_SIZE);
  if (h < 0) return -1;
  auto* p = static_cast<uint8_t*>(MemDeref(h));
  if (!p) return -1;
  r.handle = h;
  r.avatar = static_cast<int16_t>(value);
  CharacterBytes bytes{};
  EncodeCharacter(r, bytes);
  std::memcpy(p, bytes.data(), bytes.size());
  return h;
}

int InventoryRowClass(int row) { return CatalogueRowClass(row); }

int PriestSpellLevels(const CharacterRecord& r, int entry) {
  if (entry < 0 || entry >= CHARACTER_CLASSES) return 0;
  const ClassEntry& e = r.classes[entry];
  if (e.cls == NO_CLASS) return 0;
  int L = 0;
  while (L < 7 && SpellSlotsFor(SPELL_PRIEST, L + 1, e.cls, e.level) > 0) ++L;
  return L;
}

int LoadStats(int32_t id, int avatar) {
  if (CharactersLoaded() && id >= 1000 && id < 3000) {
    for (int g = 1; g <= LAST_REGENT; ++g) {
      if (regents[g].character_id != id) continue;
      if (avatar != -1) {
        SavedCharacter* c = StoredCharacter(g);
        CharacterRecord r = DecodeCharacter(c->record);
        r.avatar = static_cast<int16_t>(avatar);
        EncodeCharacter(r, c->record);
      }
      return CHARACTER_TABLE_HANDLE + g;
    }
    DebugTrace("LoadStats: tID=%d seems to be the ID of a PC/NPC, but doesn't match any I know of.\n",
               static_cast<int>(id));
  }
  const MemHandle h = MemAlloc(CHARACTER_RECORD_SIZE);
  if (h < 0) {
    DebugTrace("LoadStats: no memory for the character of id %d.\n", static_cast<int>(id));
    return -1;
  }
  CharacterRecord r;
  dv::SceneIdName name = scene_id_name(id, "avd");
  bool found = character_resource(name.c_str(), avatar, r);
  if (!found && id > 1000 && id < 3000) {
    DebugTrace("Failed to load %s; trying default...\n", name.c_str());
    name = scene_id_name(1999, "avd");
    found = character_resource(name.c_str(), avatar, r);
  }
  // The resource may have moved the pool: the new block is found again.
  auto* block = found ? static_cast<uint8_t*>(MemDeref(h)) : nullptr;
  if (!block) {
    MemFree(h);
    return -1;
  }
  make_loaded_record(r, id, h);
  r.avatar = static_cast<int16_t>(avatar);
  CharacterBytes bytes{};
  EncodeCharacter(r, bytes);
  std::memcpy(block, bytes.data(), CHARACTER_RECORD_SIZE);
  g_temporary.set(h, true);
  if (keeps_inventories()) {
    InitInventory(RecordInventory(block), h, id);
    fill_initial_inventory(h, id);
  }
  return h;
}

int GetCharacterThingType(int32_t id) {
  if (CharactersLoaded() && id >= 1000 && id < 3000) {
    for (int g = 1; g <= LAST_REGENT; ++g)
      if (regents[g].character_id == id) {
        const SavedCharacter* c = StoredCharacter(g);
        return c ? static_cast<int16_t>(dv::get_le16(c->record.data() + charrec::THING_TYPE)) : 0;
      }
    return 0;
  }
  CharacterRecord r;
  if (!character_resource(scene_id_name(id, "avd").c_str(), -1, r)) return 0;
  return r.ThingType;
}

uint8_t* CharacterRecordBytes(int handle) {
  if (const int row = table_row(handle)) {
    SavedCharacter* c = StoredCharacter(row);
    return c ? c->record.data() : nullptr;
  }
  if (!g_temporary.has(handle)) return nullptr;
  return static_cast<uint8_t*>(MemDeref(static_cast<MemHandle>(handle)));
}

Inventory* CharacterInventory(int handle) {
  if (!keeps_inventories()) return nullptr;
  uint8_t* p = CharacterRecordBytes(handle);
  return p ? RecordInventory(p) : nullptr;
}

std::vector<InventoryItem> CharacterItemList(int handle) {
  std::vector<InventoryItem> list;
  Inventory* inv = CharacterInventory(handle);
  if (!inv) return list;
  for (InventoryCursor c = StartCursor(inv); list.size() < ITEM_POOL_SIZE && ItemInstanceOf(c.current);
       ItemCursorAdvance(c)) {
    const ItemInstance* it = ItemInstanceOf(c.current);
    list.push_back({it->row, static_cast<int16_t>((it->marks & ITEM_EQUIPPED) ? -it->count : it->count)});
  }
  return list;
}

void ReleaseCharacter(int handle) {
  items().EndOwnerEffects(handle);
  if (const int row = table_row(handle)) {
    if (SavedCharacter* c = StoredCharacter(row)) {
      CharacterRecord r = DecodeCharacter(c->record);
      r.avatar = -1;
      EncodeCharacter(r, c->record);
    }
    return;
  }
  if (!g_temporary.has(handle)) return;
  if (Inventory* inv = CharacterInventory(handle)) ClearInventory(inv);
  g_temporary.set(handle, false);
  MemFree(static_cast<MemHandle>(handle));
}

namespace {

uint8_t* access_record(int handle) { return CharacterRecordBytes(handle); }
int access_table_index(int handle) { return table_row(handle) ? table_row(handle) : -1; }
int access_table_handle(int index) {
  return index >= 1 && index <= LAST_REGENT && StoredCharacter(index) ? CharacterTableHandle(index) : -1;
}
int access_priest_levels(int handle, int entry) {
  const uint8_t* p = CharacterRecordBytes(handle);
  if (!p) return 0;
  CharacterBytes b{};
  std::memcpy(b.data(), p, b.size());
  return PriestSpellLevels(DecodeCharacter(b), entry);
}
int access_can_memorize(int handle, int row) {
  const uint8_t* p = CharacterRecordBytes(handle);
  if (!p) return 0;
  CharacterBytes b{};
  std::memcpy(b.data(), p, b.size());
  CharacterRecord r = DecodeCharacter(b);
  r.handle = static_cast<int16_t>(handle);
  return CanMemorizeSpell(r, row) ? 1 : 0;
}

}  // namespace

void InstallCharacterAccess() {
  CharacterAccess a;
  a.record = access_record;
  a.table_index = access_table_index;
  a.table_handle = access_table_handle;
  a.priest_spell_levels = access_priest_levels;
  a.can_memorize = access_can_memorize;
  SetCharacterAccess(a);
}

void LoadAllAvaCharacters() {
  DebugTrace("loading stats from AVA files.\n");
  // Some 350 files of the scenes folder in a row: the folder is asked for
  // once.
  dv::FolderBatch batch;
  // On the heap (23 KB): its pages are most likely touched already, where
  // static storage would take six fresh ones.
  const auto part_block = std::make_unique<CharacterPart>();
  CharacterPart& part = *part_block;
  int first_missing = 0;
  bool from_file[LAST_REGENT + 1] = {};
  for (int g = 1; g <= LAST_REGENT; ++g) {
    SavedCharacter& c = part[static_cast<size_t>(g - 1)];
    c = SavedCharacter{};
    AvaOptional opt;
    const int id = regents[g].character_id;
    if (!load_from_files(id, c, CHARACTER_TABLE_HANDLE + g, &opt)) {
      if (!first_missing) first_missing = id;
      continue;
    }
    from_file[g] = true;
    copy_into_regent(regents[g], DecodeCharacter(c.record), opt);
    DebugTrace("Loaded id%d.ava, with handle %d, for character %d\n", id, CHARACTER_TABLE_HANDLE + g, g);
  }
  // A regent without a character, also when no file at all opens: the game
  // cannot go on.
  if (first_missing) {
    LogLineF("The regent's character of id %d has no character file.", first_missing);
    fatal_error("Can't load stats from AVA files!");
  }
  // The lists are empty here: a character whose inventory the items refuse
  // goes on without items, which the log tells.
  if (std::string why; !CommitCharacters(part, &why))
    LogLineF("The characters' inventories are not all open: %s", why.c_str());
  // The initial inventories once every record stands in the table (the
  // grants read the record behind the handle).
  for (int g = 1; g <= LAST_REGENT; ++g)
    if (from_file[g]) fill_initial_inventory(CharacterTableHandle(g), regents[g].character_id);
}

void InitCharacters() {
  items().ClearTimedEffects();
  items().ResetRegeneration();
  if (CharactersLoaded()) ClearCharacterStore();
  LoadAllAvaCharacters();
}
