#pragma once
// Free file names for files the user exports: vehicle config files in configs/
// and editor snapshots in editor_snapshots/. Both return a bare file name (not a
// path) that does not exist at the moment of the look-up; nothing is reserved.
// Both create their folder.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/app_paths.h"
#include "core/clock.h"

namespace haulvane {

// Cleans free text for a file name: drops every character that is not a
// Unicode word character, white space or '-', strips white space at both ends,
// turns each run of white space into one '_' and keeps the first `max_chars`
// code points.
std::string clean_name_part(std::string_view text, std::size_t max_chars);

// "<name>_<YYYY-MM-DD>[_<note>].json" in configs/, where name is the display
// name (or the vehicle id when it is empty) cleaned to 40 characters and note
// the author note cleaned to 30; "_v2", "_v3", ... go before ".json" when taken.
std::string _config_share_filename(const AppPaths& paths, const Clock& clock,
                                   std::string_view vehicle_id, std::string_view display_name,
                                   std::string_view author_note);

// "EditorSnapshot_<YYYY-MM-DD>[_<note>].json" in editor_snapshots/, the note
// cleaned to 40 characters; free in the same way.
std::string _snapshot_filename(const AppPaths& paths, const Clock& clock,
                               std::string_view author_note);

}  // namespace haulvane
