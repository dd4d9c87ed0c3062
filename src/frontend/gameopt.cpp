/*
 * Keeps the option record in range, hands its values to the sound, display, scene and adventure
 * code, and stores it in a small fixed-layout file together with the site-use counters. Changes go
 * through StepOption, which clamps; ApplyGameOptions runs it with a step of 0 over the whole
 * record and then passes the results on. LoadGameOptions fills the record from disk and ends in
 * ApplyGameOptions. The rules level is not stored, so loading leaves it as it was.
 */
#include "frontend/gameopt.h"

#include <cstdio>
#include <cstring>

#include "frontend/frontend_helpers.h"
#include "platform/app.h"
#include "platform/bytes.h"
#include "platform/display.h"
#include "platform/paths.h"
#include "platform/services/adventures.h"
#include "platform/services/sound.h"
#include "ui/popups.h"
#include "platform/services/net_session.h"
#include "platform/services/scenes.h"

GameOptionsRecord GameOptions;
uint16_t usSiteUses[SITE_USE_COUNT];
int32_t lShowPercentPanel = 1;
int32_t lMusicLoudness = 60;

namespace {
const char kFile[] = "gameopt.dat";
int g_saved_effects_volume = 8;

// The sum is narrowed to the field's type before it gets here, so steps must stay small: 0 + 200
// in an int8_t arrives as -56 and is clamped to 0 instead of the upper limit.
template <typename T>
void clamp(T& v, int lo, int hi) {
  if (v < lo) v = static_cast<T>(lo);
  if (v > hi) v = static_cast<T>(hi);
}
}  // namespace

// The rules level is carried over the reset. The new values reach the other subsystems at the next
// ApplyGameOptions.
void SetDefaultGameOptions() {
  int32_t rules = GameOptions.lRulesLevel;
  GameOptions = GameOptionsRecord{};
  GameOptions.lRulesLevel = rules;
}

// A delta of 0 is a valid call that just enforces the limits. In a multiplayer session options 0,
// 1, 2 and 15 are left untouched, clamp included.
void StepOption(int32_t option, int32_t delta) {
  GameOptionsRecord& o = GameOptions;
  switch (option) {
    case 0:
      if (!multiplayer()) {
        o.cDifficulty = static_cast<int8_t>(o.cDifficulty + delta);
        clamp(o.cDifficulty, 0, 2);
      }
      break;
    case 1:
      if (!multiplayer()) {
        o.cBattleDifficulty = static_cast<int8_t>(o.cBattleDifficulty + delta);
        clamp(o.cBattleDifficulty, 0, 2);
      }
      break;
    case 2:
      if (!multiplayer()) {
        o.cBattleSpeed = static_cast<int8_t>(o.cBattleSpeed + delta);
        clamp(o.cBattleSpeed, 0, 2);
      }
      break;
    case 3:
      o.cAdventureFrequency = static_cast<int8_t>(o.cAdventureFrequency + delta);
      clamp(o.cAdventureFrequency, 0, 2);
      break;
    case 4:
      o.lCombatMode += delta;
      clamp(o.lCombatMode, 0, 1);
      break;
    case 5:
      o.sCombatSpeed = static_cast<int16_t>(o.sCombatSpeed + delta);
      clamp(o.sCombatSpeed, 1, 10);
      break;
    case 6:
      // The sign alone decides, and 0 keeps the present choice, which the zero-step pass of
      // ApplyGameOptions relies on.
      if (delta > 0)
        o.lManualTargeting = 1;
      else if (delta < 0)
        o.lManualTargeting = 0;
      break;
    case 7:
      o.sSoundRange = static_cast<int16_t>(o.sSoundRange + delta);
      clamp(o.sSoundRange, 2, 8);
      // With very low resolution textures the upper limit falls from 8 to 4; music and ambient
      // sounds are forced to 0 in the same way below.
      if (fVeryLowResTextures && o.sSoundRange > 4) o.sSoundRange = 4;
      break;
    case 8:
      o.sMusicVolume = static_cast<int16_t>(o.sMusicVolume + delta);
      clamp(o.sMusicVolume, 0, 10);
      if (fVeryLowResTextures) o.sMusicVolume = 0;
      sound().set_music_volume(o.sMusicVolume);
      break;
    case 9: {
      int16_t before = o.sSoundVolume;
      o.sSoundVolume = static_cast<int16_t>(o.sSoundVolume + delta);
      clamp(o.sSoundVolume, 0, 10);
      sound().set_effects_volume(o.sSoundVolume);
      // The sound code is told only when effects go silent or come back: 1 to 0 counts, 5 to 4
      // does not.
      if ((before == 0) != (o.sSoundVolume == 0)) sound().options_changed();
      break;
    }
    case 10:
      o.cAmbientSounds = static_cast<int8_t>(o.cAmbientSounds + delta);
      clamp(o.cAmbientSounds, 0, 1);
      if (fVeryLowResTextures) o.cAmbientSounds = 0;
      break;
    case 11:
      // The step is subtracted because the field counts shrinking: a step of +1 takes 3 to 2, a
      // larger view.
      o.sViewShrink = static_cast<int16_t>(o.sViewShrink - delta);
      clamp(o.sViewShrink, 0, 5);
      break;
    case 12:
      o.lAutoDetail += delta;
      clamp(o.lAutoDetail, 0, 1);
      break;
    case 13:
      o.sFullScreen = static_cast<int16_t>(o.sFullScreen + delta);
      clamp(o.sFullScreen, 0, 1);
      break;
    case 14:
      o.lShowPercent += delta;
      clamp(o.lShowPercent, 0, 1);
      break;
    case 15:
      if (!multiplayer()) {
        o.lRulesLevel += delta;
        clamp(o.lRulesLevel, 0, 2);
      }
      break;
    default: break;
  }
}

void ApplyGameOptions() {
  // This must come first, since the code below uses the values unchecked. It also sends the music
  // volume, through option 8.
  for (int i = 0; i < GAME_OPTION_COUNT; ++i) StepOption(i, 0);
  const GameOptionsRecord& o = GameOptions;
  sound().set_effects_volume(o.sSoundVolume);
  sound().set_voice_limit(o.sSoundRange);
  sound().set_ambient_option(o.cAmbientSounds);
  lMusicLoudness = o.sMusicVolume * 10;
  // Toggling happens only when the wish and the current mode differ; otherwise a second call would
  // flip the display back.
  if ((o.sFullScreen != 0) != (iDisplayMode == 1)) ToggleFullScreen();
  lShowPercentPanel = o.lShowPercent;
  scenes().SetAutoDetail(o.lAutoDetail);
  // A changed rules level is marked so; an unchanged one keeps the mark and
  // loses the other high bits.
  int32_t level = o.lRulesLevel & RULES_LEVEL_MASK;
  if (level != RulesLevel())
    SetRulesLevel(level);
  else
    lRulesLevelWord &= RULES_LEVEL_MASK | RULES_LAYOUT_CHANGED;
  // Difficulty 0, 1 or 2 gives 300, 400 or 500.
  iVictoryScore = 300 + 100 * o.cDifficulty;
  // The adventure combat mode: its rules, pace and camera, and the view
  // size (0: no Combat Menu; 1..5: the menu with value - 1 shrink steps).
  adventures().SetCombatOptions(o.lCombatMode, o.sCombatSpeed, o.lManualTargeting, o.lShowPercent);
  adventures().SetCombatMenuOn(o.sViewShrink > 0 ? 1 : 0);
  // A stored 3 means the menu is on with 2 shrink steps; both 0 and 1 give no shrinking.
  iViewSteps = o.sViewShrink > 0 ? o.sViewShrink - 1 : 0;
}

// The write order is the file format and must match the reads in LoadGameOptions.
void EncodeGameOptions(uint8_t out[GAMEOPT_FILE_SIZE]) {
  const GameOptionsRecord& o = GameOptions;
  dv::ByteWriter w;
  w.u32(GAMEOPT_VERSION);
  w.i8(o.cDifficulty);
  w.i8(o.cBattleDifficulty);
  w.i8(o.cBattleSpeed);
  w.i8(o.cAdventureFrequency);
  w.i32(o.lCombatMode);
  w.i16(o.sCombatSpeed);
  w.i16(o.sSoundRange);
  w.i16(o.sMusicVolume);
  w.i16(o.sSoundVolume);
  w.i8(o.cAmbientSounds);
  w.i16(o.sViewShrink);
  w.i32(o.lAutoDetail);
  w.i32(o.lManualTargeting);
  for (uint16_t u : usSiteUses) w.u16(u);
  w.i16(o.sFullScreen);
  w.i32(o.lShowPercent);
  // The sum lists the field sizes by hand: 52 is the 26 two-byte counters, and the total is 89. A
  // new field needs this sum, GAMEOPT_FILE_SIZE and the loader changed together, or the copy below
  // would cut the data short.
  static_assert(GAMEOPT_FILE_SIZE == 4 + 4 + 4 + 2 * 4 + 1 + 2 + 4 + 4 + 52 + 2 + 4);
  std::memcpy(out, w.buffer().data(), GAMEOPT_FILE_SIZE);
}

void SaveGameOptions() {
  uint8_t buf[GAMEOPT_FILE_SIZE];
  EncodeGameOptions(buf);
  // Written whole or not at all: a failed write keeps the old settings on
  // disk, and the game plays on with the new ones.
  (void)dv::write_game_file_atomic(kFile, buf, sizeof buf);
}

void LoadGameOptions() {
  std::vector<uint8_t> data;
  // With no file, the options in memory stand, the counters start at 0, and a new file is written
  // from them.
  if (!dv::read_game_file(kFile, data)) {
    std::memset(usSiteUses, 0, sizeof usSiteUses);
    ApplyGameOptions();
    SaveGameOptions();
    return;
  }
  dv::ByteReader r(data);
  // A file of another version, or one too short to hold a version, is removed and replaced from
  // the options in memory; none of its fields are read.
  if (r.u32() != GAMEOPT_VERSION || !r.ok()) {
    std::remove(dv::game_path(kFile).c_str());
    std::memset(usSiteUses, 0, sizeof usSiteUses);
    ApplyGameOptions();
    SaveGameOptions();
    ApplyGameOptions();
    return;
  }
  // Fields in file order; a short file leaves the rest as they were.
  GameOptionsRecord& o = GameOptions;
  // Checking the remaining length before each read lets a missing field keep its present value.
  auto rd8 = [&](int8_t& f) {
    if (r.has(1)) f = r.i8();
  };
  auto rd16 = [&](int16_t& f) {
    if (r.has(2)) f = r.i16();
  };
  auto rd32 = [&](int32_t& f) {
    if (r.has(4)) f = r.i32();
  };
  rd8(o.cDifficulty);
  rd8(o.cBattleDifficulty);
  rd8(o.cBattleSpeed);
  rd8(o.cAdventureFrequency);
  rd32(o.lCombatMode);
  rd16(o.sCombatSpeed);
  rd16(o.sSoundRange);
  rd16(o.sMusicVolume);
  rd16(o.sSoundVolume);
  rd8(o.cAmbientSounds);
  rd16(o.sViewShrink);
  rd32(o.lAutoDetail);
  rd32(o.lManualTargeting);
  for (uint16_t& u : usSiteUses)
    if (r.has(2)) u = r.u16();
  rd16(o.sFullScreen);
  rd32(o.lShowPercent);
  g_saved_effects_volume = o.sSoundVolume;
  lShowPercentPanel = o.lShowPercent;
  scenes().SetAutoDetail(o.lAutoDetail);
  // The fields were taken as read; this pass brings them into range, so a combat speed of 20
  // becomes 10, and hands on the percent switch and auto detail again.
  ApplyGameOptions();
}
