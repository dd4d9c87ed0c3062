// The demo installation's resource archives and string table are written by
// two late steps (order 900); earlier steps add their entries and texts here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/reswriter.h"

namespace demo {

constexpr int kResArchivesOrder = 900;

// Adds an entry to one of the archives of "RESFILES\" ("wave.res",
// "INTRO.RES", "UI.RES", ...). Adding to an archive the game does not open
// makes a new archive file.
void add_res_entry(const std::string& archive, dv::ResWriteEntry entry);

// Sets the text of a TextId in "strdat.dat". A text given twice keeps the
// last one.
void add_text(int id, const std::string& text);

}  // namespace demo
