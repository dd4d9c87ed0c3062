// Adventures (the party's WAD-level quests at the realm map's sites) as the
// rest of the game calls them. NullAdventures is the game without them: no
// adventure starts and there is no adventure-scenario screen; the callers
// tell the player so and the party stays on the realm map.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/dice.h"

// A row of the weapon table as the actors read it: the name text, the two
// columns of the attack rules (column 1 picks the target armour's
// adjustment) and the damage against small-and-medium and large targets.
struct WeaponTableEntry {
  int32_t nameText = 21;
  uint8_t column0 = 0;
  uint8_t column1 = 0;
  DiceRecord smallMedium{0, 0, 0};
  DiceRecord large{0, 0, 0};
};

// One step of the party's trail as a party member reads it: the leader's
// body as it was when the step was recorded (x, y in whole map units).
struct PartyTrailPose {
  int32_t x = 0, y = 0;
  int32_t z = 0;
  int32_t facing = 0;
  int32_t crouching = 0;
  int32_t floor = 0;
  uint8_t walkThrough = 0;
  uint8_t hitMark = 0;
  int32_t fallHeight = 0;
  int32_t fallStartZ = 0;
};

// What the party's member table gives a member that joins it: the handle it
// is listed under and the trail step it walks on (49 the leader, 43, 41, 39
// the followers in order of joining).
struct PartyMembership {
  int16_t memberHandle = -1;
  uint8_t trailStep = 255;
};

class AdventureService {
 public:
  virtual ~AdventureService() = default;
  // Whether a party can set off on an adventure.
  virtual bool AdventuresAvailable() = 0;
  // The site selection screen that covers the realm map's site list.
  virtual void OpenAdventureSiteSelect() = 0;
  // A party sets off from the realm map to the site holding (its scene is
  // the holding's name) in the site's realm at its tier; the party head
  // leads it. False when adventures cannot be played: the caller then keeps
  // the party where it stood.
  virtual bool LaunchPartyAdventure(int head, int site_realm, int tier, int party_realm, int holding) = 0;
  // Whether the adventure-scenario set-up has a screen to open.
  virtual bool ScenariosAvailable() = 0;
  // Forgets the adventure-scenario selection.
  virtual void ClearScenarioSelection() = 0;
  // Opens the adventure-scenario set-up screen (when it is not open).
  virtual void OpenAdventureScenarios() = 0;
  // The characters of the regents: at start-up (GameInit) they are loaded
  // from their character files, and so are they when a saved game without
  // a character part is loaded. Without adventures the game state's
  // character store is kept as it is.
  virtual void InitCharacters() = 0;
  virtual void LoadCharactersFromFiles() = 0;
  // The string-table text of a character class's name (from the character
  // rules); without them every class reads as text 21.
  virtual int ClassNameTextId(int class_number) = 0;
  // What the 3D scenes ask of the adventure code and its characters. Without
  // adventures no character loads, no party forms, every combat record is
  // made (so an exploring scene runs) and the party counts as present.
  // A character by id for an avatar: its handle, or -1 when it cannot load.
  // A character loaded from its files is a memory-pool block holding its
  // 173-byte record (MemDeref reads it); a regent's character while the
  // characters are loaded is the character table's (StoredCharacter), whose
  // handle no pool block has.
  virtual int LoadStats(int32_t character_id, int avatar) = 0;
  // Gives back a character that LoadStats handed out (a block of its own is
  // freed; a table character stays).
  virtual void ReleaseCharacter(int handle) = 0;
  // The 173 record bytes behind a character handle (null: no character).
  virtual uint8_t* CharacterRecordBytes(int handle) = 0;
  // The thing kind that shows a character (a character id, or a troop's
  // figure naming a character file); 0 when none is known.
  virtual int CharacterThingType(int32_t character_id) = 0;
  // Raises the counts of the character's spell items until every spell
  // level's slots are full.
  virtual void FillSpellSlots(int character) = 0;
  // The home regent's character while he leads a unit (-1 none), a
  // character's current hit points (its adjustment included; 0 or less is
  // dead) and its avatar (-1 none).
  virtual int HomeRegentCharacter() = 0;
  virtual int CurrentHitPoints(int character) = 0;
  virtual int CharacterAvatar(int character) = 0;
  // The character rules, by character handle (as LoadStats gives; -1 none).
  // Without adventures a save fails, no damage is dealt, no experience is
  // gained and nobody holds a spell.
  // 1 when a save of the type (0..4) with the modifier succeeds.
  virtual int SavingThrow(int character, int save_type, int modifier) = 0;
  // One melee hit: the damage, already taken from the target's hit points
  // (a kill gives the attacker the target's experience value).
  virtual int RollMeleeDamage(int attacker, int target, int target_kind) = 0;
  // The least and most damage of one melee hit, for display.
  virtual void MeleeDamageRange(int attacker, int target, int target_kind, int* minimum, int* maximum) = 0;
  // Damage of a source thing kind (magic resistance and wards): the damage
  // dealt, already taken from the target's hit points.
  virtual int ApplyTypedDamage(int attacker, int target, int source_kind, int32_t damage) = 0;
  virtual void GainExperience(int character, int32_t points, bool allow_level) = 0;
  // The class entry (0, 1) that casts first-level spells of a kind (0
  // priest-type, 1 wizard-type), -1 none.
  virtual int CasterClassIndex(int character, int kind) = 0;
  // Spells of a kind and level the character may hold, the ones it holds,
  // and whether one more use of a spell row fits.
  virtual int SpellSlots(int character, int kind, int spell_level) = 0;
  virtual int CountMemorizedSpells(int character, int kind, int spell_level) = 0;
  virtual bool CanMemorizeSpell(int character, int row) = 0;
  // A weapon type's row (a type outside the table reads as row 0).
  virtual WeaponTableEntry WeaponTable(int weapon_type) = 0;
  virtual void EndAdventure(int flag) = 0;
  // The adventure's combat record and combat mode.
  virtual int CreateCombatRecord() = 0;
  virtual void FreeCombatRecord() = 0;
  virtual void BeginCombatPhase() = 0;
  virtual void EndCombatPhase() = 0;
  virtual void CombatPhaseFrame() = 0;
  virtual void HoldCombatTimers() = 0;
  virtual void EnterCombatIfHostiles() = 0;
  virtual void PartyExploreFrame() = 0;
  // The party's trail behind the viewer.
  virtual void CreatePartyTrail() = 0;
  virtual void FreePartyTrail() = 0;
  virtual void StepPartyTrail() = 0;
  virtual void SettlePartyUnits(int first_unit) = 0;
  virtual bool AnyPartyMemberActive() = 0;
  // The exploring scene's keys: 0 grow view, 1 shrink view, 2 combat toggle,
  // 3 leave the adventure, 4 leader's statistics, 5 leader's inventory.
  virtual void AdventureKey(int which) = 0;
  // The party's member table as the party members' bodies use it. Without
  // adventures nobody joins, no trail step is held and every slot is empty.
  // The avatar (its body thing, and whether it flies) joins the party in the
  // first free of the four slots: the first is the leader, bound to the
  // viewer; its thing is placed on its trail step when the trail exists.
  // False (and joined untouched) for avatar -1 or a full table.
  virtual bool AddPartyMember(int avatar, int thing, bool flying, PartyMembership* joined) = 0;
  // The avatar leaves the table (its body was destroyed): its slot is
  // emptied and the member count lowered. False when it held no slot (the
  // count is then left alone).
  virtual bool RemovePartyMember(int avatar) = 0;
  // The pose of trail step 0..49 (49 the newest): false for 255, a step the
  // trail does not hold, or no trail (the member stands).
  virtual bool PartyTrailStep(int step, PartyTrailPose* pose) = 0;
  // The avatar handle in member slot 0..3 (-1 empty, or a slot outside).
  virtual int PartyMemberHandle(int slot) = 0;
  // The party's leader: the member the combat panels last made current (Tab
  // or a portrait), else the one the viewer walks as; -1 without a party.
  virtual int PartyLeaderHandle() = 0;
  // ---- the items' pick-up ----
  // The realm in which the adventure site being played lies (-2 none).
  virtual int AdventureSiteRealm() = 0;
  // The adventure's quest item was taken: in the adventure-scenario mode the
  // scenario is won, otherwise the site chosen at the launch is done.
  virtual void QuestItemTaken() = 0;
  // Adventure flow: 1 when a party member still in action carries an item
  // of the thing kind (keys of locked lines, the quest item; without
  // adventures nobody does), and the note panel with a string-table text
  // (without adventures nothing opens).
  virtual int PartyCarriesThing(int kind) = 0;
  virtual void ShowNotePanel(int text) = 0;
  // ---- the adventure combat mode ----
  // The options as the game applies them: combat_mode 0 turn-based, 1 real
  // time; speed 1..10 (a value outside leaves the pace alone); manual 1
  // turns the combat camera's automatic choice of placement off; percent 1
  // shows chances as percentages. Without adventures they are kept nowhere.
  virtual void SetCombatOptions(int combat_mode, int speed, int manual, int percent) = 0;
  // The player wants the Combat Menu (member panels, command bar) over an
  // adventure's view; without adventures there is none.
  virtual void SetCombatMenuOn(int on) = 0;
  virtual int IsCombatMenuOn() = 0;
  // The inventory screen uses an item of an adventure party member (the use
  // slot 6, or a quick slot 0..5) through the combat mode, which may ask for
  // a target first; false when the avatar is no member shown in the combat
  // mode (outside combat the member takes no action from it).
  virtual bool UseMemberQuickSlot(int avatar, int slot) = 0;
  // The candidates of an adventure's party as the adventure-site choice
  // lists them (regents[] rows, at most 30); from_home builds the list
  // anew from the home realm's regent first. Without adventures: none.
  virtual std::vector<int> PartyCandidates(bool from_home) = 0;
};

class NullAdventures final : public AdventureService {
 public:
  bool AdventuresAvailable() override { return false; }
  void OpenAdventureSiteSelect() override {}
  bool LaunchPartyAdventure(int head, int site_realm, int tier, int party_realm, int holding) override { return false; }
  bool ScenariosAvailable() override { return false; }
  void ClearScenarioSelection() override {}
  void OpenAdventureScenarios() override {}
  void InitCharacters() override {}
  void LoadCharactersFromFiles() override {}
  int ClassNameTextId(int class_number) override { return 21; }
  int LoadStats(int32_t character_id, int avatar) override { return -1; }
  void ReleaseCharacter(int handle) override {}
  uint8_t* CharacterRecordBytes(int handle) override { return nullptr; }
  int CharacterThingType(int32_t character_id) override { return 0; }
  void FillSpellSlots(int character) override {}
  int HomeRegentCharacter() override { return -1; }
  int CurrentHitPoints(int character) override { return 1; }
  int CharacterAvatar(int character) override { return -1; }
  int SavingThrow(int character, int save_type, int modifier) override { return 0; }
  int RollMeleeDamage(int attacker, int target, int target_kind) override { return 0; }
  void MeleeDamageRange(int attacker, int target, int target_kind, int* minimum, int* maximum) override {
    if (minimum) *minimum = 0;
    if (maximum) *maximum = 0;
  }
  int ApplyTypedDamage(int attacker, int target, int source_kind, int32_t damage) override { return 0; }
  void GainExperience(int character, int32_t points, bool allow_level) override {}
  int CasterClassIndex(int character, int kind) override { return -1; }
  int SpellSlots(int character, int kind, int spell_level) override { return 0; }
  int CountMemorizedSpells(int character, int kind, int spell_level) override { return 0; }
  bool CanMemorizeSpell(int character, int row) override { return false; }
  WeaponTableEntry WeaponTable(int weapon_type) override { return {}; }
  void EndAdventure(int flag) override {}
  int CreateCombatRecord() override { return 1; }
  void FreeCombatRecord() override {}
  void BeginCombatPhase() override {}
  void EndCombatPhase() override {}
  void CombatPhaseFrame() override {}
  void HoldCombatTimers() override {}
  void EnterCombatIfHostiles() override {}
  void PartyExploreFrame() override {}
  void CreatePartyTrail() override {}
  void FreePartyTrail() override {}
  void StepPartyTrail() override {}
  void SettlePartyUnits(int first_unit) override {}
  bool AnyPartyMemberActive() override { return true; }
  void AdventureKey(int which) override {}
  bool AddPartyMember(int avatar, int thing, bool flying, PartyMembership* joined) override { return false; }
  bool RemovePartyMember(int avatar) override { return false; }
  bool PartyTrailStep(int step, PartyTrailPose* pose) override { return false; }
  int PartyMemberHandle(int slot) override { return -1; }
  int PartyLeaderHandle() override { return -1; }
  int AdventureSiteRealm() override { return -2; }
  void QuestItemTaken() override {}
  int PartyCarriesThing(int kind) override { return 0; }
  void ShowNotePanel(int text) override {}
  void SetCombatOptions(int combat_mode, int speed, int manual, int percent) override {}
  void SetCombatMenuOn(int on) override {}
  int IsCombatMenuOn() override { return 0; }
  bool UseMemberQuickSlot(int avatar, int slot) override { return false; }
  std::vector<int> PartyCandidates(bool from_home) override { return {}; }
};

AdventureService& adventures();
// Installs the adventures (nullptr: NullAdventures); returns the one before.
AdventureService* set_adventures(AdventureService* impl);
// Whether adventures (or a stand-in for them) are installed.
bool adventures_installed();
