#include "adventure/character_service.h"

#include "adventure/character_rules.h"
#include "adventure/characters.h"

void CharacterAdventures::InitCharacters() { ::InitCharacters(); }
void CharacterAdventures::LoadCharactersFromFiles() { ::InitCharacters(); }
int CharacterAdventures::ClassNameTextId(int class_number) { return ClassNameText(class_number); }
void CharacterAdventures::ReleaseCharacter(int handle) { ::ReleaseCharacter(handle); }
int CharacterAdventures::LoadStats(int32_t character_id, int avatar) { return ::LoadStats(character_id, avatar); }

CharacterAdventures& character_adventures() {
  static CharacterAdventures a;
  return a;
}
