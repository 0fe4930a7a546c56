#pragma once
// The checks a game pak path set by hand must pass before it is remembered:
// the name, the file's existence and the ZIP signature at its start. The
// archive itself is not opened.

#include <string_view>

namespace haulvane::discovery {

// Returns when `path` names an existing file ending in ".pak" (and holding no
// NUL) that starts with "PK". Otherwise throws ApiError with the answer the set-path route gives:
// 400 for a bad name, a missing file, a file without the signature or any other
// file-system failure; 403 when access is refused.
void check_pak_file(std::string_view path);

}  // namespace haulvane::discovery
