#include "platform/lzss.h"

#include <cstring>

namespace dv {

namespace {

// One decoder for both forms. In place, `in` points into the output block at
// in_off, and no write may reach packed bytes that have not been read yet.
template <bool InPlace>
long decode(const uint8_t* in, size_t n, uint8_t* out, size_t cap, size_t in_off) {
  size_t i = 0, o = 0;
  for (;;) {
    if (o == cap) return static_cast<long>(o);
    if (n - i < 2) return -1;
    unsigned flags = unsigned(in[i]) | (unsigned(in[i + 1]) << 8);
    i += 2;
    for (int bit = 15; bit >= 0; --bit) {
      if (flags & (1u << bit)) {
        if (i >= n) return -1;
        uint8_t c = in[i++];
        if constexpr (InPlace) {
          if (o + 1 > in_off + i) return -1;
        }
        out[o++] = c;
      } else {
        if (n - i < 2) return -1;
        unsigned w = unsigned(in[i]) | (unsigned(in[i + 1]) << 8);
        i += 2;
        if (w == 0) return static_cast<long>(o);
        size_t len = (w >> 10) + 3;
        size_t dist = (w & 0x3FF) + 1;
        if (dist > o || len > cap - o) return -1;
        if constexpr (InPlace) {
          if (o + len > in_off + i) return -1;
        }
        uint8_t* d = out + o;
        const uint8_t* s = d - dist;
        if (dist >= len) {
          std::memcpy(d, s, len);
        } else {
          for (size_t k = 0; k < len; ++k) d[k] = s[k];  // a run: byte by byte
        }
        o += len;
      }
      if (o == cap) return static_cast<long>(o);
    }
  }
}

}  // namespace

long lzss_decode(const uint8_t* in, size_t in_len, uint8_t* out, size_t out_cap) {
  return decode<false>(in, in_len, out, out_cap, 0);
}

long lzss_decode_in_place(uint8_t* block, size_t in_off, size_t in_len, size_t out_cap) {
  return decode<true>(block + in_off, in_len, block, out_cap, in_off);
}

std::vector<uint8_t> lzss_encode(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  out.reserve(size + size / 8 + 8);
  constexpr size_t kHashBits = 14;
  constexpr size_t kMaxChain = 128;
  std::vector<int32_t> head(size_t(1) << kHashBits, -1);
  std::vector<int32_t> chain(size, -1);
  auto hash3 = [&](size_t p) {
    uint32_t v = uint32_t(data[p]) << 16 | uint32_t(data[p + 1]) << 8 | data[p + 2];
    return (v * 2654435761u) >> (32 - kHashBits);
  };
  auto insert = [&](size_t p) {
    if (p + 2 >= size) return;
    uint32_t h = hash3(p);
    chain[p] = head[h];
    head[h] = static_cast<int32_t>(p);
  };

  size_t flag_pos = 0;
  int bit = -1;  // next flag bit to use; -1: a new flag word is needed
  auto item = [&](bool literal) {
    if (bit < 0) {
      flag_pos = out.size();
      out.push_back(0);
      out.push_back(0);
      bit = 15;
    }
    if (literal) {
      unsigned f = unsigned(out[flag_pos]) | (unsigned(out[flag_pos + 1]) << 8);
      f |= 1u << bit;
      out[flag_pos] = static_cast<uint8_t>(f);
      out[flag_pos + 1] = static_cast<uint8_t>(f >> 8);
    }
    --bit;
  };

  size_t p = 0;
  while (p < size) {
    size_t best_len = 0, best_dist = 0;
    if (p + LZSS_MIN_MATCH <= size) {
      size_t max_len = size - p < LZSS_MAX_MATCH ? size - p : LZSS_MAX_MATCH;
      size_t chain_left = kMaxChain;
      for (int32_t c = head[hash3(p)]; c >= 0 && chain_left--; c = chain[c]) {
        size_t dist = p - static_cast<size_t>(c);
        if (dist > LZSS_WINDOW) break;
        size_t len = 0;
        while (len < max_len && data[c + len] == data[p + len]) ++len;
        // No match at distance 1: readers that copy a match two bytes at a
        // time would read its second byte before it is written (and length 3
        // at distance 1 is the end word).
        if (dist == 1) continue;
        if (len > best_len) {
          best_len = len;
          best_dist = dist;
          if (len == max_len) break;
        }
      }
      // A run of one or two repeated bytes is a match at distance 2 (the
      // chain may have lost that position to a hash collision).
      if (p > 1 && best_len < max_len) {
        size_t len = 0;
        while (len < max_len && data[p - 2 + len] == data[p + len]) ++len;
        if (len > best_len && len >= LZSS_MIN_MATCH) {
          best_len = len;
          best_dist = 2;
        }
      }
    }
    if (best_len >= LZSS_MIN_MATCH) {
      item(false);
      unsigned w = unsigned((best_len - 3) << 10) | unsigned(best_dist - 1);
      out.push_back(static_cast<uint8_t>(w));
      out.push_back(static_cast<uint8_t>(w >> 8));
      for (size_t k = 0; k < best_len; ++k) insert(p + k);
      p += best_len;
    } else {
      item(true);
      out.push_back(data[p]);
      insert(p);
      ++p;
    }
  }
  item(false);  // the end word
  out.push_back(0);
  out.push_back(0);
  return out;
}

bool lzss_in_place_ok(const std::vector<uint8_t>& packed, size_t full) {
  size_t stored = packed.size();
  size_t margin = lzss_margin(stored);
  if (stored > full + margin) return false;
  std::vector<uint8_t> block(full + margin);
  size_t in_off = margin + full - stored;
  if (stored) std::memcpy(block.data() + in_off, packed.data(), stored);
  return lzss_decode_in_place(block.data(), in_off, stored, full) == static_cast<long>(full);
}

}  // namespace dv
