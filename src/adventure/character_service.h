// The adventures as far as they exist: the regents' characters, loaded at
// start-up and for a saved game without its character part, and characters
// by id for the scenes. Everything else stays as NullAdventures has it.
#pragma once
#include "platform/services/adventures.h"

class CharacterAdventures : public NullAdventures {
 public:
  void InitCharacters() override;
  void LoadCharactersFromFiles() override;
  int LoadStats(int32_t character_id, int avatar) override;
  void ReleaseCharacter(int handle) override;
  int ClassNameTextId(int class_number) override;
};

// The one instance the shell installs.
CharacterAdventures& character_adventures();
