/*
 * Picks one user's save folder inside a save storage base, testing existence through the PathProbe
 * and listing the base with list_folder.
 */
#include "discovery/save_storage.h"

#include "core/files.h"

namespace haulvane::discovery {

namespace fs = std::filesystem;

fs::path save_storage_below_local_appdata() {
  return fs::path("Mirewood") / "HaulVaneGame" / "storage" / "steam" / "user";
}

SaveStorage inspect_save_base(const fs::path& base, const PathProbe& probe) {
  SaveStorage out;
  out.base_exists = probe.exists(base);
  if (!out.base_exists) return out;
  std::optional<std::vector<FolderEntry>> entries = list_folder(base);
  if (!entries) return out;
  const FolderEntry* first_user = nullptr;
  for (const FolderEntry& e : *entries) {
    if (!e.is_dir) continue;
    // Kept as the fallback when no user folder has Main/save. The pointer stays valid because
    // entries is not changed during the loop.
    if (first_user == nullptr) first_user = &e;
    fs::path save = base / e.name / "Main" / "save";
    if (probe.is_dir(save)) {
      out.steam_id = e.name;
      out.resolved = save;
      out.resolved_exists = true;
      return out;
    }
  }
  if (first_user != nullptr) {
    out.steam_id = first_user->name;
    out.resolved = base / first_user->name / "Main" / "save";
  }
  return out;
}

}  // namespace haulvane::discovery
