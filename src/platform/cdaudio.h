// The CD audio device. It is never played (the music is wave data); opening
// it only tells the sound front end whether the game CD is there.
#pragma once
#include <cstdint>

// The device id of the last successful open, 0 before.
extern uint32_t uCdAudioDevice;

// Opens the CD audio device: 1 when it opened, otherwise the device's error
// code (never 0). It opens only while a CD folder is configured
// (dv::set_cd_dir) and the host finds that folder.
int open_cd_audio();
// Whether the CD counts as present: the device answered success (a result
// of exactly 1, not merely non-zero).
bool cd_audio_present();
