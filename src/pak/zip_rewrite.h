#pragma once
// The archive rewrite: the one way the game pak is changed.
//
// rewrite_archive(pak, entries) writes pak + ".tmp" beside the pak holding the
// pak's entries in central-directory order, where every entry whose name is a
// key of `entries` (each occurrence of a duplicate name) is replaced in place by
// the new bytes, stored, with zero time and date, and every other entry is
// copied byte for byte (local header, name, extra field, data); keys the pak
// lacks follow in the map's order. The central directory gets zero times, the
// end record no comment. The temp file is synced and renamed over the pak in
// one step, the folder is synced, and pak + ".cache" is deleted if present.
//
// Before writing anything it refuses, with ZipError, archives that use ZIP64,
// span disks or have data descriptors, entries whose local header disagrees
// with the central directory, and any value that would not fit its field
// (more than 65535 entries, offsets or sizes of 4 GiB or more, long names).
// On any failure before the rename the temp file is removed and the pak is
// untouched; system failures throw std::filesystem::filesystem_error with the
// system's message. A failure to delete the ".cache" file is thrown after the
// pak has been replaced. Two rewrites of one pak must not run at once (they
// share the temp file): callers serialise them.

#include <filesystem>

#include "pak/entry_map.h"

namespace haulvane::pak {

void rewrite_archive(const std::filesystem::path& pak, const EntryMap& entries);

}  // namespace haulvane::pak
