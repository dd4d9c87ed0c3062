/*
 * Keeps the settings as two zero-padded name fields of fixed width followed by decimal numbers
 * written as text. The reader splits the file by byte position alone: 0..19 is the player's name,
 * 20..43 the session's, and the numbers start at 44. EncodeMpConfig lays out the same offsets, so
 * the reader and the encoder must change together.
 */
#include "net/mp_config.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/paths.h"

namespace {
// Up to cap bytes of the name and a zero after them: cap + 1 bytes written.
void copy_name_then_zero(char* out, size_t cap, const char* in) {
  std::memset(out, 0, cap + 1);
  if (in) std::memcpy(out, in, strnlen(in, cap));
}

// The next decimal number of the text at pos; false at the end.
bool next_number(const std::string& text, size_t* pos, long* out) {
  size_t p = *pos;
  while (p < text.size() && (text[p] == ' ' || text[p] == '\t' || text[p] == '\r' || text[p] == '\n')) ++p;
  if (p >= text.size()) return false;
  const char* start = text.c_str() + p;
  char* end = nullptr;
  const long v = std::strtol(start, &end, 10);
  // Text that is no number ends the reading with *pos and *out untouched, so the caller keeps its
  // defaults for this number and those after it.
  if (end == start) return false;
  *pos = p + static_cast<size_t>(end - start);
  *out = v;
  return true;
}
}  // namespace

MpConfig ReadMpConfig(const std::string& path, const char* default_player, const char* default_session) {
  MpConfig c;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    copy_name_then_zero(c.player_name, MP_PLAYER_NAME_BYTES, default_player);
    copy_name_then_zero(c.session_name, MP_SESSION_NAME_BYTES, default_session);
    return c;
  }
  std::vector<char> bytes;
  char buf[256];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && bytes.size() < 4096) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  const size_t name_end = std::min<size_t>(bytes.size(), MP_PLAYER_NAME_BYTES);
  // An empty file has no bytes to copy (and no buffer to copy them from).
  if (name_end > 0) std::memcpy(c.player_name, bytes.data(), name_end);
  // A short file fills what it can: with 30 bytes the player's name takes 20, the session's name
  // the other 10, and no text is left for the numbers.
  const size_t session_end = std::min<size_t>(bytes.size(), MP_PLAYER_NAME_BYTES + MP_SESSION_NAME_BYTES);
  if (session_end > name_end) std::memcpy(c.session_name, bytes.data() + name_end, session_end - name_end);
  c.player_name[MP_PLAYER_NAME_BYTES] = 0;
  c.session_name[MP_SESSION_NAME_BYTES] = 0;
  const std::string rest(bytes.begin() + static_cast<long>(session_end), bytes.end());
  size_t pos = 0;
  long v;
  c.provider_index = -1;
  c.provider_chosen = 0;
  c.max_players = 8;
  if (next_number(rest, &pos, &v)) {
    // The clamp comes before the narrowing: 70000 becomes 14 instead of wrapping in 16 bits.
    c.provider_index = static_cast<int16_t>(std::clamp(v, -1L, 14L));
    if (next_number(rest, &pos, &v)) {
      c.provider_chosen = static_cast<int16_t>(std::clamp(v, 0L, 1L));
      if (next_number(rest, &pos, &v)) c.max_players = static_cast<int16_t>(std::clamp(v, 2L, 8L));
    }
  }
  return c;
}

std::string EncodeMpConfig(const MpConfig& c) {
  // The zeros set here pad both names, so each keeps its full width however short it is.
  std::string out(MP_PLAYER_NAME_BYTES + MP_SESSION_NAME_BYTES, '\0');
  std::memcpy(&out[0], c.player_name, strnlen(c.player_name, MP_PLAYER_NAME_BYTES));
  std::memcpy(&out[MP_PLAYER_NAME_BYTES], c.session_name, strnlen(c.session_name, MP_SESSION_NAME_BYTES));
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, "%d %d %d ", c.provider_index, c.provider_chosen, c.max_players);
  return out + numbers;
}

bool WriteMpConfig(const std::string& path, const MpConfig& c) {
  const std::string bytes = EncodeMpConfig(c);
  return dv::write_file_atomic(path, bytes.data(), bytes.size());
}
