// Pictures by name for the drawing and text code: fonts, boxes, pointers and
// heads. A picture is read from a PCX file of the installation.
#pragma once
#include <string_view>

#include "ui/bitmap.h"

namespace dv {

// Loads a picture ("UI\MARBLE01.PCX", "fonts\sans8.pcx"). plain keeps kind 5
// and marker 0, otherwise the first row's marker pixel sets them; columns
// stores the pixels column by column (pixel (x, y) at x * height + y, the
// header then holding width = the picture's height and height = its bytes per
// line). Empty when the file is missing or not a readable 8-bit PCX.
Bitmap load_picture(std::string_view name, bool plain, bool columns);

// Decodes PCX file bytes the same way (exposed for tests).
Bitmap decode_pcx(const uint8_t* data, size_t size, bool plain, bool columns);

}  // namespace dv
