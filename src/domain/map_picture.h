// The realm map picture: a large picture of which the view shows a part. A
// loose PCX file is decoded a band of rows at a time when rows are first
// wanted; changes to the pixels (the province borders, the links) are made at
// once on decoded rows and kept, in their order, for the others until they are
// decoded, so every pixel ends as if the whole picture had been decoded first.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/picture.h"
#include "ui/bitmap.h"

class MapPicture {
 public:
  // A change of rows [row0, row1) of the picture (pixels: the picture's
  // rows, width bytes apart); it must touch no other row.
  using Change = std::function<void(uint8_t* pixels, int width, int row0, int row1)>;

  // Takes a whole bitmap (every row decoded).
  MapPicture& operator=(dv::Bitmap whole);
  // Takes a loose picture's file for decoding by bands.
  void take_bands(PcxRowBands bands);
  void reset() { *this = MapPicture{}; }

  bool empty() const { return whole_.empty(); }
  explicit operator bool() const { return !empty(); }
  int width() const { return whole_.width(); }
  int height() const { return whole_.height(); }

  // The picture's pixels with rows [y0, y1) (cut to the picture) decoded
  // and changed by every change made so far; null when empty.
  uint8_t* rows(int y0, int y1);
  // Makes change on rows [y0, y1) (cut to the picture): now where they are
  // decoded, else when they are.
  void change(int y0, int y1, const Change& c);
  // Every change still waiting made (the rows it waits for decoded).
  void settle_changes();
  // True when no row waits for its decoding.
  bool settled() const { return bands_.empty(); }

 private:
  int band_of(int y) const { return y / PcxRowBands::kBandRows; }
  void decode_band(int k);

  dv::Bitmap whole_;
  PcxRowBands bands_;        // empty once every band is decoded
  std::vector<bool> ready_;  // by band
  int waiting_ = 0;          // bands not yet decoded
  struct Waiting {
    std::shared_ptr<const Change> change;
    int row0 = 0, row1 = 0;  // its rows in the band
  };
  std::vector<std::vector<Waiting>> pending_;  // by band, in order
};
