// What the multiplayer session's files share: the size of a chat line and the
// small readers of a peer's message.
#pragma once
#include <cstdint>

#include "platform/bytes.h"

namespace mpsession {

constexpr int kChatTextBytes = 100;

inline int32_t le32(const uint8_t* p) { return static_cast<int32_t>(dv::get_le32(p)); }

// A peer's text as plain text: no drawing codes, no control characters.
inline void plain_text(char* s) {
  for (; *s; ++s)
    if (*s == '^' || static_cast<unsigned char>(*s) < 32) *s = ' ';
}

// The request kinds that go to every player and gather one answer from each.
inline bool is_all_kind(int32_t kind) { return kind == 1 || kind == 4096 || kind == 4097; }

}  // namespace mpsession
