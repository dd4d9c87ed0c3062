// Little-endian reading and writing of file and wire records. Every read is
// checked against the bytes that exist: a read past the end returns 0 and
// marks the reader as failed, so a record reader can check ok() once at the
// end instead of after each field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace dv {

class ByteReader {
 public:
  ByteReader(const void* data, size_t size) : p_(static_cast<const uint8_t*>(data)), size_(size) {}
  explicit ByteReader(const std::vector<uint8_t>& v) : ByteReader(v.data(), v.size()) {}

  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }
  size_t size() const { return size_; }
  size_t remaining() const { return size_ - pos_; }
  bool has(size_t n) const { return n <= size_ - pos_; }
  const uint8_t* data() const { return p_; }
  const uint8_t* cursor() const { return p_ + pos_; }

  bool seek(size_t pos) {
    if (pos > size_) return fail();
    pos_ = pos;
    return true;
  }
  bool skip(size_t n) {
    if (!has(n)) return fail();
    pos_ += n;
    return true;
  }
  uint8_t u8() { return static_cast<uint8_t>(take(1)); }
  uint16_t u16() { return static_cast<uint16_t>(take(2)); }
  uint32_t u32() { return static_cast<uint32_t>(take(4)); }
  int8_t i8() { return static_cast<int8_t>(u8()); }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  bool bytes(void* out, size_t n) {
    if (!has(n)) {
      std::memset(out, 0, n);
      return fail();
    }
    std::memcpy(out, p_ + pos_, n);
    pos_ += n;
    return true;
  }
  // A fixed-width text field; the result stops at the first NUL.
  std::string text(size_t width) {
    if (!has(width)) {
      fail();
      return {};
    }
    const char* s = reinterpret_cast<const char*>(p_ + pos_);
    pos_ += width;
    return std::string(s, strnlen(s, width));
  }
  bool fail() {
    ok_ = false;
    pos_ = size_;
    return false;
  }

 private:
  uint32_t take(size_t n) {
    if (!has(n)) {
      fail();
      return 0;
    }
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint32_t(p_[pos_ + i]) << (8 * i);
    pos_ += n;
    return v;
  }
  const uint8_t* p_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

class ByteWriter {
 public:
  std::vector<uint8_t>& buffer() { return buf_; }
  const std::vector<uint8_t>& buffer() const { return buf_; }
  size_t size() const { return buf_.size(); }

  void u8(uint8_t v) { buf_.push_back(v); }
  void u16(uint16_t v) { put(v, 2); }
  void u32(uint32_t v) { put(v, 4); }
  void i8(int8_t v) { u8(static_cast<uint8_t>(v)); }
  void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    buf_.insert(buf_.end(), b, b + n);
  }
  void zeros(size_t n) { buf_.insert(buf_.end(), n, 0); }
  // A fixed-width text field, cut to width - 1 characters and NUL-padded.
  void text(const std::string& s, size_t width) {
    size_t n = s.size() < width ? s.size() : (width ? width - 1 : 0);
    bytes(s.data(), n);
    zeros(width - n);
  }
  // Overwrites bytes already written (for sizes known only at the end).
  void patch_u32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) buf_.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
  }
  void patch_u16(size_t at, uint16_t v) {
    buf_.at(at) = static_cast<uint8_t>(v);
    buf_.at(at + 1) = static_cast<uint8_t>(v >> 8);
  }

 private:
  void put(uint32_t v, int n) {
    for (int i = 0; i < n; ++i) buf_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::vector<uint8_t> buf_;
};

// Little-endian access to a field inside a raw record buffer.
inline uint16_t get_le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t get_le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void put_le16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put_le32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace dv
