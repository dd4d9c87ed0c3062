/*
 * Keeps one engine handle and one driver in process-wide pointers, and sends calls on the handle
 * through D() to whichever driver is current at that moment. Creation makes the handle, then the
 * driver, then opens it; destruction closes the driver before deleting it. Swapping the driver
 * pointer therefore redirects an existing handle at once.
 */
#include "sound/sound_engine.h"

#include <cstdlib>
#include <new>

#include "sound/sound_driver.h"

namespace {
SoundEngineApi* g_engine = nullptr;
SoundDriver* g_driver = nullptr;
// Stays true after DestroySoundEngine, because an atexit registration cannot be withdrawn:
// creating the engine three times still registers one hook.
bool g_exit_hook = false;

// At exit the update timer stops before anything it reads is destroyed.
void stop_at_exit() {
  // The hook outlives the driver, so null here means there is nothing left to close.
  if (g_driver) g_driver->Close();
}

// Needs a current driver: the pointer is dereferenced untested, so the forwarders below may run
// only while one is installed.
SoundDriver& D() { return *g_driver; }
}  // namespace

SoundEngineApi* sound_engine() { return g_engine; }
SoundDriver* current_sound_driver() { return g_driver; }
// Neither closes nor deletes the driver it replaces; that one passes back to the caller. The one
// installed must come from new if it is still current when DestroySoundEngine deletes it.
SoundDriver* set_current_sound_driver(SoundDriver* d) {
  SoundDriver* old = g_driver;
  g_driver = d;
  return old;
}

int32_t CreateSoundEngine() {
  if (g_engine) DestroySoundEngine();
  g_engine = new (std::nothrow) SoundEngineApi;
  if (!g_engine) return 0;
  g_driver = new (std::nothrow) SoundDriver;
  // A handle without a driver would make the forwarders dereference null, so the handle goes too
  // and sound_engine() returns null.
  if (!g_driver) {
    delete g_engine;
    g_engine = nullptr;
    return 0;
  }
  if (!g_exit_hook) {
    g_exit_hook = true;
    std::atexit(stop_at_exit);
  }
  return g_driver->Open();
}

void DestroySoundEngine() {
  if (g_driver) {
    // Close ends the timer's updates first; otherwise one could run on the deleted driver.
    g_driver->Close();
    delete g_driver;
    g_driver = nullptr;
  }
  delete g_engine;
  g_engine = nullptr;
}

void PollSoundTime() {
  int32_t t;
  if (g_engine) g_engine->GetTimeAll(&t);
}

// The driver's methods are virtual, so a derived driver installed by a test receives these calls.
// The two tables number operations differently (Play is 4 here, 16 in the driver), so forwarding
// goes by name.
int32_t SoundEngineApi::Service() { return D().Service(); }
int32_t SoundEngineApi::IsInitialized() { return D().IsInitialized(); }
int32_t SoundEngineApi::StreamLimit(int32_t n) { return D().StreamLimit(n); }
int32_t SoundEngineApi::PlayVariant(int32_t a, int32_t loop, int32_t volume, int32_t tag) {
  return D().PlayVariant(a, loop, volume, tag);
}
int32_t SoundEngineApi::Play(int32_t key, int32_t loop, int32_t volume, int32_t tag, int32_t start_paused) {
  return D().Play(key, loop, volume, tag, start_paused);
}
void SoundEngineApi::StopAll() { D().StopAll(); }
void SoundEngineApi::Stop(int32_t key, int32_t tag) { D().Stop(key, tag); }
void SoundEngineApi::SetLoop(int32_t key, int32_t loop, int32_t tag) { D().SetLoop(key, loop, tag); }
void SoundEngineApi::PauseAll() { D().PauseAll(); }
int32_t SoundEngineApi::Pause(int32_t key, int32_t tag) { return D().Pause(key, tag); }
void SoundEngineApi::ResumeAll() { D().ResumeAll(); }
int32_t SoundEngineApi::Resume(int32_t key, int32_t tag) { return D().Resume(key, tag); }
int32_t SoundEngineApi::GetTimeAll(int32_t* time) { return D().GetTimeAll(time); }
int32_t SoundEngineApi::GetTime(int32_t key, int32_t* time, int32_t tag) { return D().GetTime(key, time, tag); }
int32_t SoundEngineApi::SetRate(int32_t rate) { return D().SetRate(rate); }
int32_t SoundEngineApi::GetRate() { return D().GetRate(); }
int32_t SoundEngineApi::SetBits(int32_t bits) { return D().SetBits(bits); }
int32_t SoundEngineApi::GetBits() { return D().GetBits(); }
int32_t SoundEngineApi::SetChannels(int32_t n) { return D().SetChannels(n); }
int32_t SoundEngineApi::GetChannels() { return D().GetChannels(); }
int32_t SoundEngineApi::GetOptionA() { return D().GetOptionA(); }
void SoundEngineApi::SetOptionA(int32_t value) { D().SetOptionA(value); }
void SoundEngineApi::SetDefaultUserValue(int32_t value) { D().SetDefaultUserValue(value); }
void SoundEngineApi::SetUserValue(int32_t key, int32_t value, int32_t tag) { D().SetUserValue(key, value, tag); }
int32_t SoundEngineApi::GetMasterVolume() { return D().GetMasterVolume(); }
int32_t SoundEngineApi::GetVolume(int32_t key, int32_t* volume, int32_t tag) { return D().GetVolume(key, volume, tag); }
void SoundEngineApi::SetMasterVolume(int32_t volume) { D().SetMasterVolume(volume); }
void SoundEngineApi::SetVolume(int32_t key, int32_t volume, int32_t tag) { D().SetVolume(key, volume, tag); }
int32_t SoundEngineApi::FadeVolume(int32_t key, int32_t target, int32_t a, int32_t b, int32_t stop_after,
                                   int32_t tag) {
  return D().FadeVolume(key, target, a, b, stop_after, tag);
}
void SoundEngineApi::SetPan(int32_t key, int32_t pan, int32_t tag) { D().SetPan(key, pan, tag); }
void SoundEngineApi::ResetPan(int32_t key, int32_t tag) { D().ResetPan(key, tag); }
int32_t SoundEngineApi::GetOptionB() { return D().GetOptionB(); }
void SoundEngineApi::SetOptionB(int32_t value) { D().SetOptionB(value); }
