// Pictures: the bitmap layout held in memory, the PCX reader, native bitmaps
// from the archives, column order, markers and the low-memory downscaling,
// and the resource type "PCX" that loads them into the memory pool.
//
// A bitmap is a 10-byte BitmapHeader followed by 8-bit pixels, row by row,
// `width` bytes a row. Pictures asked for in column order (textures) hold
// pixel (x, y) at x * picture height + y instead, and their header names the
// picture's height as the width and its bytes per line as the height.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/bitmap_header.h"

constexpr size_t BITMAP_HEADER_SIZE = sizeof(BitmapHeader);

// Large picture buffers (1 MiB and more) get memory of their own that the
// kernel may back with huge pages: touching fresh memory costs a fault for
// every 4-KiB page, over a thousand for the map picture, and on a virtual
// machine each of them is dear. Null when there is no memory.
void* picture_alloc_large(size_t bytes);
void picture_free_large(void* p, size_t bytes);
constexpr size_t PICTURE_LARGE_BYTES = size_t{1} << 20;

// An allocator that leaves the bytes a vector grows by uninitialised: a
// picture's decoder writes every byte, so clearing them first is wasted (and
// for the large map picture costs as much as the decoding).
template <typename T>
struct UninitAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitAllocator<U>;
  };
  UninitAllocator() = default;
  template <typename U>
  UninitAllocator(const UninitAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n >= PICTURE_LARGE_BYTES / sizeof(T) && n <= SIZE_MAX / sizeof(T)) {
      if (void* p = picture_alloc_large(n * sizeof(T))) return static_cast<T*>(p);
      throw std::bad_alloc();
    }
    return std::allocator<T>::allocate(n);
  }
  void deallocate(T* p, size_t n) noexcept {
    if (n >= PICTURE_LARGE_BYTES / sizeof(T))
      picture_free_large(p, n * sizeof(T));
    else
      std::allocator<T>::deallocate(p, n);
  }
  template <typename U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
// A bitmap's bytes (header and pixels) as the picture loaders fill them.
using PictureBytes = std::vector<uint8_t, UninitAllocator<uint8_t>>;

BitmapHeader read_bitmap_header(const uint8_t* p);
void write_bitmap_header(uint8_t* p, const BitmapHeader& h);

// ---- PCX ----

constexpr size_t PCX_HEADER_SIZE = 128;
// The largest picture an archive holds: a larger one means the archive is
// damaged (picture_resource_to_bitmap).
constexpr int PCX_MAX_WIDTH = 3000;
constexpr int PCX_MAX_HEIGHT = 4096;
// The largest picture any PCX may give: either side can become the width of
// the bitmap (column order), a signed 16-bit word, and the pixels must fit
// in the largest memory pool the game runs with (MemPoolSize).
constexpr int PICTURE_MAX_SIDE = 32767;
constexpr size_t PICTURE_MAX_BYTES = 0x1800000;

struct PcxInfo {
  int width = 0;           // xmax - xmin + 1
  int height = 0;          // ymax - ymin + 1
  int bytes_per_line = 0;  // the decoded (and so the bitmap's) row width
};

// Results of the picture readers.
enum : int {
  PICTURE_OK = 0,
  PICTURE_BAD = -1,       // damaged or not a picture
  PICTURE_MISSING = -2,   // no such file
  PICTURE_OVERSIZE = -3,  // beyond PICTURE_MAX_SIDE or PICTURE_MAX_BYTES
};

// Reads and checks the 128-byte header: PICTURE_BAD for a file shorter than
// the header, inverted extents or bytes per line below the width;
// PICTURE_OVERSIZE for a picture (or a row) beyond what memory can hold.
int pcx_read_header(std::span<const uint8_t> file, PcxInfo& info);
// Whether a picture fits the archives' limit (PCX_MAX_WIDTH x PCX_MAX_HEIGHT).
bool pcx_fits_archive(const PcxInfo& info);
// Why a whole PCX file image does not load, in words for a log or an error:
// the header's fault, or the pixel data cut short.
std::string pcx_fault(std::span<const uint8_t> file);

// Decodes PCX run-length data into dst, which holds bytes_per_line x height
// bytes: a byte below 192 is one pixel, a byte of 192 or more repeats the
// next byte (byte & 0x3F) times. Runs may cross rows; a run past the last
// pixel is cut. In column order pixel (x, y) goes to x * height + y. Pad
// bytes (columns from the width up to the bytes per line) are set to 0 in
// both orders. PICTURE_BAD when the data ends before the picture is full.
int pcx_decode(std::span<const uint8_t> packed, const PcxInfo& info, bool columns, uint8_t* dst);

// A PCX picture in rows, decoded a band of rows at a time as its rows are
// wanted: a large picture of which a start shows only a part (the realm map)
// costs only that part's decoding. The data are checked whole when the file
// is taken (a scan that writes nothing), so a damaged file is found then, as
// by pcx_decode, and every band decodes afterwards.
class PcxRowBands {
 public:
  static constexpr int kBandRows = 32;

  // Takes a whole PCX file image: PICTURE_OK, or what pcx_read_header or
  // pcx_decode would answer for it (the object is then empty).
  int open(PictureBytes file);
  bool empty() const { return file_.empty(); }
  const PcxInfo& info() const { return info_; }
  int bands() const { return static_cast<int>(starts_.size()); }
  // Decodes band k (rows k * kBandRows up to the next band or the picture's
  // end) into pixels, the picture's rows bytes_per_line apart: the bytes
  // pcx_decode writes there (pad columns 0), and no byte outside the band.
  void decode(int band, uint8_t* pixels) const;

 private:
  struct Start {
    size_t in = 0;   // offset in the data of the first code that fills the band
    size_t out = 0;  // the pixel offset that code starts at (at or before the band)
  };
  PictureBytes file_;
  PcxInfo info_;
  std::vector<Start> starts_;
};

// Scans count pixels, step apart, from the first one for a marker pixel
// (colour 247 or higher): its colour gives the kind (247..255 -> 1, 2, 3, 10,
// 20, 3, 6, 12, 24), its position along the scan the marker, and the pixel
// takes the colour of its neighbour along the scan. Without one: kind 5,
// marker 0. Returns the kind.
int16_t read_bitmap_marker(uint8_t* first, size_t step, int count, int16_t& marker);

// The low-memory switches of the picture loader and the colour-mixing table
// used to shrink pictures (entry [a][b] at a * 256 + b; null: the top-left
// pixel of each cell is taken).
struct PictureScaling {
  bool half = false;     // fHalfSizeBitmaps
  bool quarter = false;  // fQuarterSizeBitmaps
  const uint8_t* blend = nullptr;
};
// The switches and table in force (LowMemoryFlags and BlendTable).
PictureScaling current_picture_scaling();

// Sets kind and marker (plain: kind 5 and no marker search; otherwise from the
// picture's first row) and then shrinks the bitmap by 4 or 2 when the
// switches and its kind ask for it. bmp holds header and pixels and is
// shrunk in place.
void finish_bitmap(std::vector<uint8_t>& bmp, bool plain, bool columns, const PictureScaling& scaling);
void finish_bitmap(PictureBytes& bmp, bool plain, bool columns, const PictureScaling& scaling);

// Swaps rows and columns of a bitmap: element (row y, column x) goes to
// x * height + y; width and height change places.
void transpose_bitmap(std::vector<uint8_t>& bmp);

// A whole PCX file image to a finished bitmap. The pixels are decoded
// straight into out.
int pcx_to_bitmap(std::span<const uint8_t> file, bool plain, bool columns, const PictureScaling& scaling,
                  std::vector<uint8_t>& out);
int pcx_to_bitmap(std::span<const uint8_t> file, bool plain, bool columns, const PictureScaling& scaling,
                  PictureBytes& out);

// Bitmap flags of an archive entry's record.
enum : uint8_t { BMF_NATIVE = 0x01, BMF_COLUMNS = 0x02 };

// An archive entry's unpacked data to a finished bitmap: a native bitmap
// (BMF_NATIVE: header and pixels, turned to the order asked for) or a PCX
// file. A PCX beyond the archives' limit is the fatal error "Resfile failed to
// decompress properly!\n"; other damage gives PICTURE_BAD.
int picture_resource_to_bitmap(std::span<const uint8_t> data, uint8_t bitmap_flags, bool plain, bool columns,
                               const PictureScaling& scaling, std::vector<uint8_t>& out);

// ---- the resource type "PCX" ----

// Load callback of the type (see resfile.h): an archive entry (slot >= 0) is
// read and decoded on its first use, a loose file (slot -1) at once through
// the file cache. A memory handle, -1 (damaged, too large for a loose file,
// or no memory) or -2 (file missing).
int16_t LoadPcxFile(const char* name, int plain, int high_locked, int columns, int slot);
// Makes LoadPcxFile the loader of "PCX" resources (once, at start).
void install_picture_type();
// A loose picture file that is there but did not load (damaged, or beyond
// the size limits): LoadPcxFile logs its name and the reason, and keeps the
// reason for those who cannot do without the picture. Null for a name that
// did not fail so (missing, loaded, or never asked for); the text lasts until
// that name is loaded again.
const char* picture_fault(const char* name);

// A loose picture file of the installation that the resource table holds
// nothing of, decoded by LoadPcxFile's rules straight into out: no block of
// the pool, no copy, nothing cleared first. False (out empty) when the table
// holds the name (loaded, an archive entry, or a load that failed), when
// "PCX" has another loader, or when the file is missing or damaged: the
// caller then asks GetResource, which loads it or records the failure.
[[nodiscard]] bool load_loose_picture(const char* name, bool plain, bool columns, PictureBytes& out);

// The same loose picture (plain, in rows) taken for decoding band by band:
// false on the same grounds as load_loose_picture (out empty).
[[nodiscard]] bool open_loose_picture_bands(const char* name, PcxRowBands& out);
