#include "domain/map_picture.h"

#include <algorithm>
#include <utility>

namespace {
// A band with this many changes waiting is decoded and changed at once, so
// that what waits stays small however often the borders are painted.
constexpr size_t kMostWaiting = 1024;
}  // namespace

MapPicture& MapPicture::operator=(dv::Bitmap whole) {
  reset();
  whole_ = std::move(whole);
  return *this;
}

void MapPicture::take_bands(PcxRowBands bands) {
  reset();
  if (bands.empty()) return;
  const PcxInfo& info = bands.info();
  PictureBytes bytes(BITMAP_HEADER_SIZE + static_cast<size_t>(info.bytes_per_line) * info.height);
  write_bitmap_header(bytes.data(), {static_cast<int16_t>(info.bytes_per_line), static_cast<uint16_t>(info.height),
                                     KIND_NATURAL, 0, BITMAP_TAG});
  whole_ = dv::Bitmap::from_bytes(std::move(bytes));
  if (whole_.empty()) return;
  waiting_ = bands.bands();
  ready_.assign(static_cast<size_t>(waiting_), false);
  pending_.resize(static_cast<size_t>(waiting_));
  bands_ = std::move(bands);
}

void MapPicture::decode_band(int k) {
  const size_t b = static_cast<size_t>(k);
  if (bands_.empty() || ready_[b]) return;
  uint8_t* px = whole_.pixels();
  bands_.decode(k, px);
  ready_[b] = true;
  const int r0 = k * PcxRowBands::kBandRows;
  const int r1 = std::min(height(), r0 + PcxRowBands::kBandRows);
  // Taken out first: a change made now goes straight to the decoded rows.
  std::vector<Waiting> waiting;
  waiting.swap(pending_[b]);
  for (const Waiting& w : waiting) (*w.change)(px, width(), std::max(r0, w.row0), std::min(r1, w.row1));
  if (--waiting_ == 0) {
    bands_ = PcxRowBands{};
    ready_.clear();
    pending_.clear();
  }
}

void MapPicture::settle_changes() {
  for (int k = 0; k < static_cast<int>(pending_.size()); ++k)
    if (!pending_[static_cast<size_t>(k)].empty()) decode_band(k);
}

uint8_t* MapPicture::rows(int y0, int y1) {
  if (empty()) return nullptr;
  y0 = std::max(y0, 0);
  y1 = std::min(y1, height());
  if (!bands_.empty())
    for (int k = band_of(y0); y0 < y1 && k <= band_of(y1 - 1); ++k) decode_band(k);
  return whole_.pixels();
}

void MapPicture::change(int y0, int y1, const Change& c) {
  if (empty()) return;
  y0 = std::max(y0, 0);
  y1 = std::min(y1, height());
  if (y0 >= y1) return;
  uint8_t* px = whole_.pixels();
  // Runs of decoded bands are changed in one call each; each band still
  // waiting keeps the change for its own rows.
  std::shared_ptr<const Change> kept;
  const int band_rows = PcxRowBands::kBandRows;
  int from = y0;  // the first row of the run of decoded bands not yet changed
  for (int k = band_of(y0); k <= band_of(y1 - 1); ++k) {
    if (bands_.empty()) break;
    if (ready_[static_cast<size_t>(k)]) continue;
    const int r0 = std::max(y0, k * band_rows), r1 = std::min(y1, (k + 1) * band_rows);
    if (from < r0) c(px, width(), from, r0);
    from = r1;
    if (!kept) kept = std::make_shared<const Change>(c);
    auto& queue = pending_[static_cast<size_t>(k)];
    queue.push_back({kept, r0, r1});
    if (queue.size() >= kMostWaiting) decode_band(k);
  }
  if (from < y1) c(px, width(), from, y1);
}
