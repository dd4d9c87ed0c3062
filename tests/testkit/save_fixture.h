// Shared set-up for the saved-game tests: a temporary installation folder,
// the initial game, the turn words and an empty character store, and a
// snapshot of everything a load may change.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "frontend/gameopt.h"
#include "gamestate/charstore.h"
#include "gamestate/events.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/world.h"
#include "testkit/testkit.h"
#include "platform/services/net_session.h"

// The demo's starting game with nothing of an earlier test left: no
// network session, the turn words and events cleared, the characters
// loaded, rules level 1.
inline void StartFromTheInitialGame() {
  set_net_session(nullptr);
  LoadInitialGame();
  ResetSavedTurnWords();
  ClearEventQueue();
  InitCharacterStore();
  lRulesLevelWord = 1;
}

struct Snapshot {
  std::unique_ptr<GameStateImage> image = std::make_unique<GameStateImage>();
  std::vector<uint8_t> words;  // the header's turn words, in file form
  CharacterPart characters;
  bool characters_loaded = false;
  int32_t rules = 0;

  static Snapshot take() {
    Snapshot s;
    CaptureGameState(*s.image);
    // The header is the turn words as the file carries them.
    std::vector<uint8_t> all;
    WriteSavedGame(all);
    s.words.assign(all.begin(), all.begin() + SAVE_HEADER_SIZE);
    s.words.insert(s.words.end(), reinterpret_cast<const uint8_t*>(RealmAIRecord),
                   reinterpret_cast<const uint8_t*>(RealmAIRecord) + sizeof RealmAIRecord);
    s.characters_loaded = CharacterStoreLoaded();
    if (s.characters_loaded) CaptureCharacters(s.characters);
    s.rules = lRulesLevelWord;
    return s;
  }
  bool operator==(const Snapshot& o) const {
    return std::memcmp(image.get(), o.image.get(), sizeof(GameStateImage)) == 0 && words == o.words &&
           characters_loaded == o.characters_loaded && characters == o.characters && rules == o.rules;
  }
};

class SaveFiles : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    StartFromTheInitialGame();
  }
  void TearDown() override {
    set_net_session(nullptr);
    ClearCharacterStore();
    TempInstall::TearDown();
  }
  static std::vector<uint8_t> Save() {
    std::vector<uint8_t> v;
    WriteSavedGame(v);
    return v;
  }
};

// Offsets of the saved-game blocks (the header of block b and its records).
struct BlockLayout {
  size_t header[SAVE_BLOCK_COUNT];
  size_t end;  // the end of block 11, where the character part starts
};
inline BlockLayout LayoutOf() {
  static const int32_t shapes[SAVE_BLOCK_COUNT][2] = {{20, 52},   {14, 117}, {52, 35}, {52, 35}, {32, 207}, {20, 1000},
                                                      {14, 1000}, {56, 35},  {1, 35},  {52, 52}, {16, 26}};
  BlockLayout l{};
  size_t at = SAVE_HEADER_SIZE;
  for (int b = 0; b < SAVE_BLOCK_COUNT; ++b) {
    l.header[b] = at;
    at += 8 + size_t(shapes[b][0]) * size_t(shapes[b][1]);
  }
  l.end = at;
  return l;
}
