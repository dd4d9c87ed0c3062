// Adventures (the party's WAD-level quests at the realm map's sites) as the
// rest of the game calls them. NullAdventures is the game without them: no
// adventure starts and there is no adventure-scenario screen; the callers
// tell the player so and the party stays on the realm map.
#pragma once
#include <cstdint>

class AdventureService {
 public:
  virtual ~AdventureService() = default;
  // The adventure of a site (0..25) starts.
  virtual void StartAdventure(int site) = 0;
  // Whether a party can set off on an adventure.
  virtual bool AdventuresAvailable() { return false; }
  // The site selection screen that covers the realm map's site list.
  virtual void OpenAdventureSiteSelect() {}
  // A party sets off from the realm map to the site holding (its scene is
  // the holding's name) in the site's realm at its tier; the party head
  // leads it. False when adventures cannot be played: the caller then keeps
  // the party where it stood.
  virtual bool LaunchPartyAdventure(int head, int site_realm, int tier, int party_realm, int holding) {
    return false;
  }
  // Whether the adventure-scenario set-up has a screen to open.
  virtual bool ScenariosAvailable() { return false; }
  // Forgets the adventure-scenario selection.
  virtual void ClearScenarioSelection() {}
  // Opens the adventure-scenario set-up screen (when it is not open).
  virtual void OpenAdventureScenarios() {}
  // The characters of the regents: at start-up (GameInit) they are loaded
  // from their character files, and so are they when a saved game without
  // a character part is loaded. Without adventures the game state's
  // character store is kept as it is.
  virtual void InitCharacters() {}
  virtual void LoadCharactersFromFiles() {}
  // The string-table text of a character class's name (from the character
  // rules); without them every class reads as text 21.
  virtual int ClassNameTextId(int class_number) { return 21; }
  // What the 3D scenes ask of the adventure code and its characters. Without
  // adventures no character loads, no party forms, every combat record is
  // made (so an exploring scene runs) and the party counts as present.
  // A character by id for an avatar: its handle, or -1 when it cannot load.
  // A character loaded from its files is a memory-pool block holding its
  // 173-byte record (MemDeref reads it); a regent's character while the
  // characters are loaded is the character table's (StoredCharacter), whose
  // handle no pool block has.
  virtual int LoadStats(int32_t character_id, int avatar) { return -1; }
  // Gives back a character that LoadStats handed out (a block of its own is
  // freed; a table character stays).
  virtual void ReleaseCharacter(int handle) {}
  // The thing kind that shows a character (a character id, or a troop's
  // figure naming a character file); 0 when none is known.
  virtual int CharacterThingType(int32_t character_id) { return 0; }
  virtual void FillSpellSlots(int character) {}
  // The home regent's character while he leads a unit (-1 none), its current
  // hit points and its avatar (-1 none).
  virtual int HomeRegentCharacter() { return -1; }
  virtual int CurrentHitPoints(int character) { return 1; }
  virtual int CharacterAvatar(int character) { return -1; }
  virtual void EndAdventure(int flag) {}
  // The adventure's combat record and combat mode.
  virtual int CreateCombatRecord() { return 1; }
  virtual void FreeCombatRecord() {}
  virtual void BeginCombatPhase() {}
  virtual void EndCombatPhase() {}
  virtual void CombatPhaseFrame() {}
  virtual void HoldCombatTimers() {}
  virtual void EnterCombatIfHostiles() {}
  virtual void PartyExploreFrame() {}
  // The party's trail behind the viewer.
  virtual void CreatePartyTrail() {}
  virtual void FreePartyTrail() {}
  virtual void StepPartyTrail() {}
  virtual void SettlePartyUnits(int first_unit) {}
  virtual bool AnyPartyMemberActive() { return true; }
  // The exploring scene's keys: 0 grow view, 1 shrink view, 2 combat toggle,
  // 3 leave the adventure, 4 leader's statistics, 5 leader's inventory.
  virtual void AdventureKey(int which) {}
};

class NullAdventures : public AdventureService {
 public:
  void StartAdventure(int) override {}
};

AdventureService& adventures();
// Installs the adventures (nullptr: NullAdventures); returns the one before.
AdventureService* set_adventures(AdventureService* impl);
// Whether adventures (or a stand-in for them) are installed.
bool adventures_installed();
