// Adventures (the party's WAD-level quests at the realm map's sites) as the
// rest of the game calls them. NullAdventures is the game without them: no
// adventure starts and there is no adventure-scenario screen; the callers
// tell the player so and the party stays on the realm map.
#pragma once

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
};

class NullAdventures : public AdventureService {
 public:
  void StartAdventure(int) override {}
};

AdventureService& adventures();
// Installs the adventures (nullptr: NullAdventures); returns the one before.
AdventureService* set_adventures(AdventureService* impl);
