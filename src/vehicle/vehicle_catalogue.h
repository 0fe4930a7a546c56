#pragma once
// The vehicle catalogue as the browser side sees it: one list record per
// vehicle of the active defaults map (whether or not the game pak holds it),
// its category, and the vehicle editor's start-up facts. Reads the defaults,
// the merged manifest and the game catalogue; changes nothing. A defaults or
// manifest file that fails to load throws to the caller.

#include <string>
#include <string_view>

#include "core/json.h"
#include "vehicle/vehicle_editor.h"

namespace haulvane::vehicle {

// The category the id's keywords give ("Other" when none occurs, case
// ignored; the first rule that matches wins), replaced by "Scouts" when the
// entry's group "water" holds a truck type text containing "scout".
std::string derived_category(std::string_view vid, const JsonObject& defaults_entry);

// The name a vehicle is listed under: the manifest's "display_name" (else
// prettify_truck of the id) with its cleaned body label.
std::string listed_name(std::string_view vid, const JsonObject& manifest_entry);

// One element of the list: "id", "name", "category", "icon", "propBlocks",
// "engineSoundPrefix", "known" (a truck of the game catalogue) and "isNew"
// (`bundled` is false: the assets copy of the defaults lacks it). A manifest
// "category" beats the derived one.
JsonObject vehicle_list_record(std::string_view vid, const JsonObject& defaults_entry,
                               const JsonObject& manifest_entry, bool bundled);

// {"vehicles": records in ascending id order}.
JsonObject vehicle_list(VehicleEditor& vehicles);

// {"pak_found", "pak_path" (text or null), "vehicle_count", "sound_prefixes"
// (distinct, non-empty, ascending), "manifest" (merged), "bundled_count" (the
// vehicles of the defaults that came with the editor; 0 when none shipped)}.
JsonObject vehicle_init(VehicleEditor& vehicles);

// {"names": {id: listed_name}} of every vehicle the merged manifest gives a
// "display_name", so that other screens name trucks as the vehicle list does.
JsonObject vehicle_names(VehicleEditor& vehicles);

}  // namespace haulvane::vehicle
