// Adventures (the party's WAD-level quests at the realm map's sites) as the
// rest of the game calls them. NullAdventures is the game without them: no
// adventure starts. Nothing calls it yet; the domain turn will when a unit
// enters an adventure site.
#pragma once

class AdventureService {
 public:
  virtual ~AdventureService() = default;
  // The adventure of a site (0..25) starts.
  virtual void StartAdventure(int site) = 0;
};

class NullAdventures : public AdventureService {
 public:
  void StartAdventure(int) override {}
};

AdventureService& adventures();
// Installs the adventures (nullptr: NullAdventures); returns the one before.
AdventureService* set_adventures(AdventureService* impl);
