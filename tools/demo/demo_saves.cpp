#include "demo/demo_saves.h"

#include <system_error>

#include "core/files.h"
#include "demo/demo_save_career.h"
#include "demo/demo_save_document.h"
#include "demo/demo_save_maps.h"
#include "discovery/save_storage.h"
#include "save/ssf1_codec.h"

namespace haulvane::demo {

namespace fs = std::filesystem;

namespace {

// A long career in the first slot, a company just started in the second.
struct SlotPlan {
  std::string_view slot;
  DemoStage stage;
};
constexpr SlotPlan kSlots[] = {{"SLOT_1", DemoStage::late}, {"SLOT_2", DemoStage::early}};

constexpr std::string_view kMagic = "SSF1";

void write_slot(const fs::path& slot_dir, const DemoCareer& career,
                const std::vector<std::string>& vehicle_ids, DemoRandom world, DemoRandom rng) {
  fs::create_directories(slot_dir);
  const Json document =
      demo_save_document(career, vehicle_ids, world.fork("document"), rng.fork("document"));
  const std::string save = save::encode_completesave(kMagic, document);
  atomic_write(slot_dir / "CompleteSave", save);
  // The game keeps its own copy of the last good save beside it.
  atomic_write(slot_dir / "CompleteSaveBackup", save);
  for (const DemoMapFile& f : demo_map_files(career, world.fork("maps"), rng.fork("maps")))
    atomic_write(slot_dir / f.name, save::encode_ssf1_raw(kMagic, f.payload));
}

bool present(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

}  // namespace

fs::path write_demo_saves(const fs::path& local_appdata,
                          const std::vector<std::string>& vehicle_ids, DemoRandom rng) {
  const fs::path base = local_appdata / discovery::save_storage_below_local_appdata();
  const fs::path user = base / std::string(DEMO_STEAM_ID);
  // The new user folder is built beside the base, not in it, so that an
  // interrupted run never leaves a half folder that the save search would take
  // for a user; then it is swapped in by renames.
  const std::string id(DEMO_STEAM_ID);
  const fs::path staging = base.parent_path() / ("." + id + ".new");
  const fs::path retired = base.parent_path() / ("." + id + ".old");
  fs::remove_all(staging);
  fs::remove_all(retired);

  const fs::path staged_save = staging / "Main" / "save";
  const DemoRandom world = rng.fork("world");
  for (const SlotPlan& plan : kSlots) {
    const std::string slot(plan.slot);
    const DemoRandom slot_rng = rng.fork(slot);
    const DemoCareer career = plan_demo_career(slot, plan.stage, slot_rng.fork("career"));
    write_slot(staged_save / slot, career, vehicle_ids, world, slot_rng);
  }

  fs::create_directories(base);
  if (present(user)) fs::rename(user, retired);
  fs::rename(staging, user);
  fs::remove_all(retired);
  return user / "Main" / "save";
}

}  // namespace haulvane::demo
