// Pictures by name for the drawing and text code: fonts, boxes, pointers and
// heads. A picture comes through the resource table (an archive entry or a
// loose file of the installation) and is copied out, so that the pool may
// move or purge the resource afterwards; a loose file the table holds
// nothing of is decoded straight into the bitmap instead, without a block
// of the pool.
#pragma once
#include <string_view>

#include "platform/mem.h"
#include "ui/bitmap.h"

namespace dv {

// Loads a picture ("UI\MARBLE01.PCX", "fonts\sans8.pcx") and releases the
// resource. plain keeps kind 5 and marker 0, otherwise the first row's marker
// pixel sets them; columns stores the pixels column by column (pixel (x, y)
// at x * height + y, the header then holding width = the picture's height
// and height = its bytes per line). Empty when it cannot be loaded.
Bitmap load_picture(std::string_view name, bool plain, bool columns);

// The bitmap in a memory or resource handle, or null when the handle is bad
// or its block is too small for what its header says. Valid until the next
// allocation, compaction or purge unless the block is locked.
const BitmapHeader* bitmap_of(MemHandle handle);

}  // namespace dv
