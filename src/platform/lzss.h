// The LZSS packing of resource archives: 16-bit little-endian flag words,
// each followed by the items it describes, bits taken from bit 15 down. A 1
// bit is one literal byte; a 0 bit a u16 w: w = 0 ends the stream, otherwise
// (w >> 10) + 3 bytes (3..66) are copied from (w & 0x3FF) + 1 bytes back
// (1..1024).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dv {

constexpr size_t LZSS_MAX_MARGIN = 4096;
constexpr size_t LZSS_WINDOW = 1024;
constexpr size_t LZSS_MIN_MATCH = 3;
constexpr size_t LZSS_MAX_MATCH = 66;

// Decodes into out (at most out_cap bytes). Returns the bytes written, or -1
// for a malformed stream: input ending inside an item, a match reaching
// before the start of the output or past out_cap. Decoding stops at the end
// word or as soon as out_cap bytes have been written.
long lzss_decode(const uint8_t* in, size_t in_len, uint8_t* out, size_t out_cap);

// Decodes in place: the packed bytes lie at block[in_off, in_off + in_len)
// and the output is written from block[0]. Fails (-1) like lzss_decode and
// also when the output would overwrite packed bytes not read yet.
long lzss_decode_in_place(uint8_t* block, size_t in_off, size_t in_len, size_t out_cap);

// The working margin the loader gives a packed resource of `stored` bytes.
inline size_t lzss_margin(size_t stored) { return stored < LZSS_MAX_MARGIN ? stored : LZSS_MAX_MARGIN; }

// Packs data (greedy matching over hash chains); the stream ends with the
// end word.
std::vector<uint8_t> lzss_encode(const uint8_t* data, size_t size);
inline std::vector<uint8_t> lzss_encode(const std::vector<uint8_t>& v) { return lzss_encode(v.data(), v.size()); }

// True when the loader can unpack this stream in place (full bytes of
// output, the stored bytes at the end of a block of full + margin bytes).
bool lzss_in_place_ok(const std::vector<uint8_t>& packed, size_t full);

}  // namespace dv
