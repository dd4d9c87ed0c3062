// The game's sound front end: every sound the game makes goes through
// PlaySound (a number, a random spread, a volume code) to the sound engine;
// positional sounds follow things of the 3D scene, ambient sounds play at
// random from the scene's set, music tracks play as wave sounds, and F8
// restarts the engine. One instance, installed by the shell.
//
// Sounds go by number with their volume codes and play tags; positional slots
// are handles that stay with their sound; the scene music is copied to
// "499.wav". It builds on engine3d for the listener (the viewer, camView,
// mythings) and draws from its own generator, so that hearing sound never
// changes the game's draws. The demo's sounds for every number the game plays
// come from tools/dvdemo/gen_game_sounds.cpp and, the creatures' voices,
// gen_creature_voices.cpp; dvdemo/synth.h sets how loud each kind is.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/services/sound.h"

// The creature sound class of thing kinds 15..149 (-1: none).
extern const int8_t kCreatureSoundClass[135];
// Variants of each creature action 0..19.
extern const int16_t kCreatureVariantCount[20];
// The five ambient sets (types 1..5): their lengths and numbers.
extern const int kAmbientSetLength[5];
extern const uint16_t* const kAmbientSets[5];
// Engine loudness of a playing piece by music level 0..10.
extern const int16_t kMusicLevelLoudness[11];

// The sound class of a thing kind, -1 when it has none.
int CreatureSoundClass(int kind);
// The sound number a music track plays, before its variant (112 and 118
// add 0..4).
int MusicTrackSound(int track, int32_t draw15);
// Whether a number is a music piece scaled by the music level.
bool IsMusicNumber(int32_t n);

struct PositionalSoundSlot {
  int32_t thing = -1;  // -2: no place; -1: free
  int32_t tag = -1;    // -1: not playing; -46: marked for removal
  uint16_t soundId = 0;
  int32_t handle = -1;  // what AddPositionalSound answered for it
};

class GameSound : public SoundService {
 public:
  static constexpr int kSlots = 100;
  static constexpr int32_t kRemoved = -46;

  // ---- SoundService ----
  void init() override;
  void init_cd_audio() override;
  void service_ambient() override;
  void update_positional() override;
  int32_t play(int32_t id, int32_t range, int32_t volume) override;
  // A thing's slot number is its volume code.
  int32_t play_at_thing(int32_t id, int32_t range, int32_t thing) override { return play(id, range, thing); }
  void wait_ticks(int ticks) override;
  bool music_playing() override;
  void play_music(int track) override;
  void resume_music() override { suspended_ = 0; }
  void suspend_music() override { suspended_ = 1; }
  // The music is one of the engine's sounds: stop_all ends it; the hook
  // before it has nothing of its own to stop.
  void stop_music() override {}
  void stop_all() override;
  void shutdown() override;
  // The exit's hook: the music has no device of its own to close.
  void close_music() override {}
  intptr_t restart(intptr_t data) override;
  void set_music_volume(int volume) override;
  void set_effects_volume(int volume) override;
  // The options' hook when the effects volume crosses zero: the volume
  // setter did the work already.
  void options_changed() override {}
  bool no_cd() override { return cd_ == 0; }
  void prepare_scene_music(int track) override;
  void set_sound_radii(int near, int far) override;
  void clear_positional() override;
  void set_ambient(int set, int on) override;
  int32_t add_positional(int32_t id, int32_t thing_or_code) override;
  void remove_positional(int32_t handle) override;
  void stop(int32_t id, int32_t tag) override;
  bool is_playing(int32_t id, int32_t tag) override;
  void set_volume(int32_t id, int32_t volume, int32_t tag) override;
  int effects_volume() override { return running_ ? effects_ : 0; }
  int music_volume() override { return music_level_; }
  void set_voice_limit(int limit) override { voice_limit_ = static_cast<int16_t>(limit); }
  void set_ambient_option(int on) override { ambient_option_ = on; }
  int32_t thing_sound_id(int sound_class, int action) override;
  int32_t play_thing_sound(int action, int32_t thing) override;
  int32_t play_thing_type_sound(int action, int kind) override;
  void seed_draws(uint32_t seed) override { rand_state_ = seed; }
  int32_t draw() override;

  // ---- state (tests) ----
  bool running() const { return running_ != 0; }
  int16_t last_tag() const { return tag_; }
  void set_last_tag(int16_t t) { tag_ = t; }
  int32_t loudness_of_thing(int32_t thing) const;
  int slot_count() const { return slot_count_; }
  int playing_count() const { return playing_; }
  const PositionalSoundSlot& slot(int i) const { return slots_[std::size_t(i)]; }
  int32_t music_id() const { return music_id_; }
  int32_t music_tag() const { return music_tag_; }
  int16_t ambient_countdown() const { return countdown_; }
  int restart_countdown() const { return restart_countdown_; }
  // The levels the restart comes back to (the options' last word).
  int option_effects() const { return opt_effects_; }

 private:
  [[nodiscard]] bool create_engine();
  void apply_music_volume(int level);
  int32_t play_music_track(int track);

  int32_t running_ = 0;
  int16_t tag_ = 1;
  int16_t effects_ = 10;
  int16_t voice_limit_ = 4;
  int16_t near_ = 100, far_ = 200;
  uint32_t rand_state_ = 1;
  // positional
  std::array<PositionalSoundSlot, kSlots> slots_{};
  int32_t slot_count_ = 0;
  int16_t playing_ = 0;
  int32_t next_handle_ = 0;
  // ambient
  int16_t ambient_type_ = 0;
  int32_t ambient_switch_ = 1;
  int32_t ambient_option_ = 1;
  int16_t countdown_ = 300;
  // music
  int32_t music_id_ = -1, music_tag_ = -1;
  int32_t suspended_ = 0;
  int32_t music_level_ = 10, previous_level_ = 10;
  int32_t cd_ = 0;
  // restart
  int restart_countdown_ = 0;
  int opt_effects_ = 10, opt_music_ = 10;
};

// The shell's one instance.
GameSound& game_sound();
