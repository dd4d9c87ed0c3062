// "MP.cfg": the multiplayer settings kept between runs (the player's and
// the session's name, the provider chosen, the most players).
#pragma once
#include <cstdint>
#include <string>

constexpr int MP_PLAYER_NAME_BYTES = 20;
constexpr int MP_SESSION_NAME_BYTES = 24;
constexpr const char* MP_CONFIG_NAME = "MP.cfg";

struct MpConfig {
  // One byte more than the file gives, so that a full-width name ends.
  char player_name[MP_PLAYER_NAME_BYTES + 1] = {};
  char session_name[MP_SESSION_NAME_BYTES + 1] = {};
  int16_t provider_index = 0;   // -1 none, else 0..14
  int16_t provider_chosen = 0;  // 0 or 1
  int16_t max_players = 8;      // 2..8
};

// Reads the file at path. Missing: the default names and provider 0. A
// number the file does not reach takes its default (provider -1, not
// chosen, 8 players); one out of range is kept to its range.
MpConfig ReadMpConfig(const std::string& path, const char* default_player, const char* default_session);
// The file's bytes for the settings.
std::string EncodeMpConfig(const MpConfig& c);
// Writes through a temporary file renamed over the old one; false on failure.
[[nodiscard]] bool WriteMpConfig(const std::string& path, const MpConfig& c);
