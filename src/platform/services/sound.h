// The sound subsystem as the rest of the game calls it: effects, music, the
// ambient and positional sounds, volumes and the CD check. NullSound is the
// game without sound.
#pragma once
#include <cstdint>

class SoundService {
 public:
  virtual ~SoundService() = default;
  // Start-up (GameInit) and the CD audio device (before GameInit).
  virtual void init() = 0;
  virtual void init_cd_audio() = 0;
  // The ambient sounds' timer and the 3D view's positional sounds, each frame.
  virtual void service_ambient() = 0;
  virtual void update_positional() = 0;
  // A sound effect: (sound id, random range, volume code).
  virtual int32_t play(int32_t id, int32_t range, int32_t volume) = 0;
  // A sound effect placed on a thing of the 3D view (its volume follows the
  // thing's distance to the camera: a thing's number is its volume code);
  // the same answer as play.
  virtual int32_t play_at_thing(int32_t id, int32_t range, int32_t thing) = 0;
  // Lets the given number of ticks pass while the ambient sounds are serviced.
  virtual void wait_ticks(int ticks) = 0;
  // Music: whether it still plays, a track, resume after a pause.
  virtual bool music_playing() = 0;
  virtual void play_music(int track) = 0;
  virtual void resume_music() = 0;
  // Shutdown: the music stops, every sound stops, the device closes; the
  // music device closes at the very end.
  virtual void stop_music() = 0;
  virtual void stop_all() = 0;
  virtual void shutdown() = 0;
  virtual void close_music() = 0;
  // The F8 key: restarts the sound output.
  virtual intptr_t restart(intptr_t data) = 0;
  // The options: volumes 0..10 and the sounds switched on or off.
  virtual void set_music_volume(int volume) = 0;
  virtual void set_effects_volume(int volume) = 0;
  virtual void options_changed() = 0;
  // Whether the game CD is unavailable (the CD audio service answers it).
  virtual bool no_cd() = 0;
  // The 3D scenes: music held off while a scene loads (play_music then does
  // nothing until resume_music), the music a scene prepares, the two radii
  // of positional loudness, the positional slots all freed, and the ambient
  // sounds (the set and whether they play).
  virtual void suspend_music() = 0;
  virtual void prepare_scene_music(int track) = 0;
  virtual void set_sound_radii(int near, int far) = 0;
  virtual void clear_positional() = 0;
  virtual void set_ambient(int set, int on) = 0;
  // The 3D view's looping sounds: a sound that follows a thing (or, for a
  // negative code, plays at a fixed loudness) until removed; its slot, or
  // -1 when none is free. Without sound there are no slots.
  virtual int32_t add_positional(int32_t id, int32_t thing_or_code) = 0;
  virtual void remove_positional(int32_t slot) = 0;
  // One playing sound, named by its number and play tag: stopped, asked
  // whether it still plays, given a loudness 0..127.
  virtual void stop(int32_t id, int32_t tag) = 0;
  virtual bool is_playing(int32_t id, int32_t tag) = 0;
  virtual void set_volume(int32_t id, int32_t volume, int32_t tag) = 0;
  // The levels 0..10 as they stand (0 without sound).
  virtual int effects_volume() = 0;
  virtual int music_volume() = 0;
  // The options: most sounds at once, and the ambient sounds on or off.
  virtual void set_voice_limit(int limit) = 0;
  virtual void set_ambient_option(int on) = 0;
  // Creature sounds: the number of a sound class's action (0 without sound),
  // played at a thing of the scene or at full loudness for a thing kind;
  // their play tags, 0 when nothing plays.
  virtual int32_t thing_sound_id(int sound_class, int action) = 0;
  virtual int32_t play_thing_sound(int action, int32_t thing) = 0;
  virtual int32_t play_thing_type_sound(int action, int kind) = 0;
  // The sound's own random draws (variants, music pauses): seeded like the
  // game's generator but separate from it, so hearing sound never changes
  // the game's draws. 0..32767.
  virtual void seed_draws(uint32_t seed) = 0;
  virtual int32_t draw() = 0;
};

// No sound: nothing plays, the music counts as playing (so no track is ever
// restarted), waits only wait, and the CD counts as present.
class NullSound final : public SoundService {
 public:
  void init() override {}
  void init_cd_audio() override {}
  void service_ambient() override {}
  void update_positional() override {}
  int32_t play(int32_t, int32_t, int32_t) override { return 0; }
  void wait_ticks(int ticks) override;
  bool music_playing() override { return true; }
  void play_music(int) override {}
  void resume_music() override {}
  void stop_music() override {}
  void stop_all() override {}
  void shutdown() override {}
  void close_music() override {}
  intptr_t restart(intptr_t) override { return 0; }
  void set_music_volume(int) override {}
  void set_effects_volume(int) override {}
  void options_changed() override {}
  bool no_cd() override { return false; }
  int32_t play_at_thing(int32_t id, int32_t range, int32_t thing) override { return play(id, range, thing); }
  void suspend_music() override {}
  void prepare_scene_music(int track) override {}
  void set_sound_radii(int near, int far) override {}
  void clear_positional() override {}
  void set_ambient(int set, int on) override {}
  int32_t add_positional(int32_t id, int32_t thing_or_code) override { return -1; }
  void remove_positional(int32_t slot) override {}
  void stop(int32_t id, int32_t tag) override {}
  bool is_playing(int32_t id, int32_t tag) override { return false; }
  void set_volume(int32_t id, int32_t volume, int32_t tag) override {}
  int effects_volume() override { return 0; }
  int music_volume() override { return 0; }
  void set_voice_limit(int limit) override {}
  void set_ambient_option(int on) override {}
  int32_t thing_sound_id(int sound_class, int action) override { return 0; }
  int32_t play_thing_sound(int action, int32_t thing) override { return 0; }
  int32_t play_thing_type_sound(int action, int kind) override { return 0; }
  void seed_draws(uint32_t seed) override {}
  int32_t draw() override { return 0; }
};

SoundService& sound();
// Installs the sound subsystem (nullptr: NullSound); returns the one before.
SoundService* set_sound(SoundService* impl);
// Whether a sound subsystem (or a recorder) is installed.
bool sound_installed();
