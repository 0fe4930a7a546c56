/*
 * Reads the game pak's wheel models by plain text search and serves the fixed tire-picture table
 * to the tire picker. read_wheel_models keeps the entries is_wheel_model_entry accepts, reads each
 * as text and passes it to wheel_model_of_text. That function takes the first non-empty nameTpl,
 * plus width, radius and mass each from the first prop_truck_wheel block that holds it.
 * wheel_models keeps the list in WheelModelCache, whose generation counter lets forget() win over
 * a read still in progress. tire_catalog joins the tire table, the track-like wheel models and the
 * vehicle's own tires, found through _vid_to_model_key.
 */
#include "vehicle/wheel_models.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <exception>
#include <set>
#include <unordered_set>

#include "core/text.h"
#include "pak/pak_service.h"
#include "vehicle/vehicle_editor.h"

namespace haulvane::vehicle {

namespace {

constexpr std::string_view kWheelFilePrefix = "auto_wheel_";
// Joined to each tire's file name to make its "url" member, e.g.
// "/assets/tires/tires_new/tires_0000_Tuz119Lynx.png".
constexpr std::string_view kTireUrlPrefix = "/assets/tires/tires_new/";

// Only the six ASCII white-space bytes count, so no byte of a multi-byte UTF-8 sequence is ever
// skipped as space.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::size_t skip_spaces(std::string_view t, std::size_t i) {
  while (i < t.size() && is_space(t[i])) ++i;
  return i;
}

// At `i`: optional white space, "=", optional white space; the position after
// them, or npos.
std::size_t after_equals(std::string_view t, std::size_t i) {
  // Example: called just after "nameTpl" in `nameTpl  =  "w"`, it returns the position of the
  // quote; without an "=" it returns npos, and callers then drop that occurrence and search on.
  i = skip_spaces(t, i);
  if (i >= t.size() || t[i] != '=') return std::string_view::npos;
  return skip_spaces(t, i + 1);
}

// The first `nameTpl = "<text>"` with a non-empty text.
std::optional<std::string> find_name_tpl(std::string_view t) {
  constexpr std::string_view kKey = "nameTpl";
  // Every occurrence of the key is tried, including one inside a longer word; each search resumes
  // one byte later, so `nameTpl = ""` followed by `nameTpl = "w_a"` yields "w_a".
  for (std::size_t at = t.find(kKey); at != std::string_view::npos; at = t.find(kKey, at + 1)) {
    std::size_t i = after_equals(t, at + kKey.size());
    if (i == std::string_view::npos || i >= t.size() || t[i] != '"') continue;
    // The text ends at the very next quote, with no escapes recognised; an occurrence with no
    // closing quote is skipped.
    const std::size_t end = t.find('"', i + 1);
    if (end == std::string_view::npos || end == i + 1) continue;
    return std::string(t.substr(i + 1, end - i - 1));
  }
  return std::nullopt;
}

// kMissing leaves the value empty; kBad makes the whole file count as naming no model.
enum class Field { kMissing, kFound, kBad };

// `field = <digits and periods>` within the body of the first prop_truck_wheel
// block that has one before the block's first "}". The run must read as a
// number whole, or the file is bad.
Field find_wheel_field(std::string_view t, std::string_view field, double& out) {
  constexpr std::string_view kBlock = "prop_truck_wheel";
  // A block opens where "prop_truck_wheel" is followed by "=" and "{". Its body runs only to the
  // first "}" after the brace, or to the end of the text when there is none, so a nested block's
  // closing brace ends the search early.
  for (std::size_t at = t.find(kBlock); at != std::string_view::npos; at = t.find(kBlock, at + 1)) {
    std::size_t open = after_equals(t, at + kBlock.size());
    if (open == std::string_view::npos || open >= t.size() || t[open] != '{') continue;
    const std::size_t body = open + 1;
    std::size_t close = t.find('}', body);
    if (close == std::string_view::npos) close = t.size();
    // Matches are tried in order, and nothing is checked before the name, so "maxwidth = 3" also
    // answers a search for "width".
    for (std::size_t f = t.find(field, body); f != std::string_view::npos && f < close;
         f = t.find(field, f + 1)) {
      // The name itself lies wholly before the "}".
      if (f + field.size() > close) break;
      const std::size_t v = after_equals(t, f + field.size());
      if (v == std::string_view::npos) continue;
      std::size_t end = v;
      while (end < t.size() && ((t[end] >= '0' && t[end] <= '9') || t[end] == '.')) ++end;
      if (end == v) continue;
      const std::string_view run = t.substr(v, end - v);
      double value = 0;
      const auto [ptr, ec] = std::from_chars(run.data(), run.data() + run.size(), value);
      if (ec != std::errc() || ptr != run.data() + run.size()) return Field::kBad;
      out = value;
      return Field::kFound;
    }
  }
  // Neither a block nor a usable occurrence: the value stays missing, which is not an error.
  return Field::kMissing;
}

// The folder tests match anywhere in the name but need both slashes. So
// "a/preview/auto_wheel_x.cls" and "a/base/auto_wheel_x.cls" are refused, while
// "a/auto_wheel_x.cls" is accepted and "a/auto_wheel_x.xml" is not.
bool is_wheel_model_entry(std::string_view name) {
  if (name.find("/preview/") != std::string_view::npos) return false;
  if (name.find("/base/") != std::string_view::npos) return false;
  const std::size_t slash = name.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  return last.starts_with(kWheelFilePrefix) && last.ends_with(".cls");
}

// A missing value becomes JSON null, so the answers always carry all four members.
Json number_or_null(const std::optional<double>& v) {
  return v ? Json(*v) : Json();
}

// ASCII letters only; digits, blanks and non-ASCII bytes reset the capitalisation in
// track_display_name.
bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// ---------------------------------------------------------------- the tire table

// Each entry once; keys that share a picture point at the same entry.
constexpr TireEntry kTuz119Lynx{"tires_0000_Tuz119Lynx.png", "", "Tuz 119 Lynx"};
constexpr TireEntry kDon72Malamute{"tires_0001_Don72Malamute.png", "", "Don 72 Malamute"};
constexpr TireEntry kTuz119LynxTrailer{"tires_0002_Tuz119Lynx_Trailertire.png", "trailer",
                                       "Tuz 119 Lynx (Trailer)"};
constexpr TireEntry kInvictusTypeA{"tires_0003_InvictusTypeA.png", "", "Invictus Type A"};
constexpr TireEntry kMinutemanK370{"tires_0004_MinutemanK370.png", "", "Minuteman K370"};
constexpr TireEntry kWayfarerBack{"tires_0005_WayfarerST7050_Backtire_Double.png", "back",
                                  "Wayfarer ST7050 (Rear)"};
constexpr TireEntry kWayfarerFront{"tires_0006_WayfarerST7050_Fronttire_Single.png", "front",
                                   "Wayfarer ST7050 (Front)"};
constexpr TireEntry kWayfarerTrailer{"tires_0007_WayfarerST7050_Trailer_Double.png", "trailer",
                                     "Wayfarer ST7050 (Trailer)"};
constexpr TireEntry kTayga6455B{"tires_0008_Tayga6455B.png", "", "Tayga 6455B"};
constexpr TireEntry kZikz612CScalper{"tires_0009_Zikz612C_MobileScalper.png", "",
                                     "Zikz 612C (Mobile Scalper)"};
constexpr TireEntry kHollanderFront{"tires_0010_HollanderM7_Fronttire.png", "front",
                                    "Hollander M7 (Front)"};
constexpr TireEntry kHollanderBack{"tires_0011_HollanderM7_Backtire.png", "back",
                                   "Hollander M7 (Rear)"};
constexpr TireEntry kStepPikeFront{"tires_0012_StepPike_Fronttire.png", "front",
                                   "Step Pike (Front)"};
constexpr TireEntry kStepPikeBack{"tires_0013_StepPike_Backtire.png", "back", "Step Pike (Rear)"};
constexpr TireEntry kBaikal65206{"tires_0014_Baikal65206.png", "", "Baikal 65206"};
constexpr TireEntry kKronenwerkL34{"tires_0015_KronenwerkL34.png", "", "Kronenwerk L34"};
constexpr TireEntry kWayfarerOFT96{"tires_0016_WayfarerOFT96.png", "", "Wayfarer OFT96"};
constexpr TireEntry kArling750RBack{"tires_0017_Arling750R_Backtire.png", "back",
                                    "Arling 750R (Rear)"};
constexpr TireEntry kMuleT1{"tires_0018_MuleT1.png", "", "MULE T1"};
constexpr TireEntry kVoron3327{"tires_0019_Voron3327.png", "", "Voron 3327"};
constexpr TireEntry kGreenwayFront{"tires_0020_Greenway740Cross_Fronttire.png", "front",
                                   "Greenway 740 Cross (Front)"};
constexpr TireEntry kGreenwayBack{"tires_0021_Greenway740Cross_Backtire.png", "back",
                                  "Greenway 740 Cross (Rear)"};
constexpr TireEntry kZikz605EFront{"tires_0022_Zikz605E_Fronttire.png", "front",
                                   "Zikz 605E (Front)"};
constexpr TireEntry kZikz605ETrailer{"tires_0023_Zikz605E_Trailertire.png", "trailer",
                                     "Zikz 605E (Trailer)"};
constexpr TireEntry kMtkProseka200{"tires_0024_MtkProseka200.png", "", "MTK Proseka 200"};
constexpr TireEntry kAzovFront{"tires_0025_Azov4317DL_Fronttire.png", "front",
                               "Azov 4317DL (Front)"};
constexpr TireEntry kAzovBack{"tires_0026_Azov4317DL_Backtire.png", "back", "Azov 4317DL (Rear)"};
constexpr TireEntry kAlcesFront{"tires_0027_AlcesC400_Fronttire.png", "front",
                                "Alces C400 (Front)"};
constexpr TireEntry kAlcesBack{"tires_0028_AlcesC400_Backtire.png", "back", "Alces C400 (Rear)"};
constexpr TireEntry kAramatsuCrayfish{"tires_0029_AramatsuCrayfish.png", "", "Aramatsu Crayfish"};
constexpr TireEntry kMuleT1Trailblazer{"tires_0030_MuleT1Trailblazer.png", "",
                                       "MULE T1 Trailblazer"};
constexpr TireEntry kMtk2006Front{"tires_0031_Mtk2006_Fronttire.png", "front", "MTK 2006 (Front)"};
constexpr TireEntry kMtk2006Back{"tires_0032_Mtk2006_Backtire.png", "back", "MTK 2006 (Rear)"};
constexpr TireEntry kBaikal5916Front{"tires_0033_Baikal5916_Fronttire.png", "front",
                                     "Baikal 5916 (Front)"};
constexpr TireEntry kZikz612C{"tires_0034_Zikz612C.png", "", "Zikz 612C"};
constexpr TireEntry kBaikal5916Back{"tires_0035_Baikal5916_Backtire.png", "back",
                                    "Baikal 5916 (Rear)"};
constexpr TireEntry kEpecHWC945{"tires_0036_EpecHWC945.png", "", "Epec HWC945"};
constexpr TireEntry kDerryLonghorn{"tires_0037_DerryLonghorn.png", "", "Derry Longhorn"};
constexpr TireEntry kNotaAllegro{"tires_0039_NotraAllegro.png", "", "Nota Allegro"};
constexpr TireEntry kArmigerThunder{"tires_0040_ArmigerThunderExpidition.png", "",
                                    "Armiger Thunder Expedition"};

// The Entries arrays point at the single TireEntry objects, so one entry can sit under several
// keys. kMuleT1Trailblazer is under both "mule_t1" and "mule_t1_trailblazer", and the catalogue
// still lists it once, by file name.
template <std::size_t N>
using Entries = std::array<const TireEntry*, N>;

constexpr Entries<2> kTuzEntries{&kTuz119Lynx, &kTuz119LynxTrailer};
constexpr Entries<1> kDonEntries{&kDon72Malamute};
constexpr Entries<1> kInvictusEntries{&kInvictusTypeA};
constexpr Entries<1> kMinutemanEntries{&kMinutemanK370};
constexpr Entries<3> kWayfarerEntries{&kWayfarerFront, &kWayfarerBack, &kWayfarerTrailer};
constexpr Entries<1> kTaygaEntries{&kTayga6455B};
constexpr Entries<2> kZikz612CEntries{&kZikz612C, &kZikz612CScalper};
constexpr Entries<2> kHollanderEntries{&kHollanderFront, &kHollanderBack};
constexpr Entries<2> kStepPikeEntries{&kStepPikeFront, &kStepPikeBack};
constexpr Entries<1> kBaikal65206Entries{&kBaikal65206};
constexpr Entries<1> kKronenwerkEntries{&kKronenwerkL34};
constexpr Entries<1> kOft96Entries{&kWayfarerOFT96};
constexpr Entries<1> kArlingEntries{&kArling750RBack};
constexpr Entries<2> kMuleEntries{&kMuleT1, &kMuleT1Trailblazer};
constexpr Entries<1> kVoronEntries{&kVoron3327};
constexpr Entries<2> kGreenwayEntries{&kGreenwayFront, &kGreenwayBack};
constexpr Entries<2> kZikz605EEntries{&kZikz605EFront, &kZikz605ETrailer};
constexpr Entries<1> kProsekaEntries{&kMtkProseka200};
constexpr Entries<2> kAzovEntries{&kAzovFront, &kAzovBack};
constexpr Entries<2> kAlcesEntries{&kAlcesFront, &kAlcesBack};
constexpr Entries<1> kCrayfishEntries{&kAramatsuCrayfish};
constexpr Entries<2> kMtk2006Entries{&kMtk2006Front, &kMtk2006Back};
constexpr Entries<2> kBaikal5916Entries{&kBaikal5916Front, &kBaikal5916Back};
constexpr Entries<1> kEpecEntries{&kEpecHWC945};
constexpr Entries<1> kDerryEntries{&kDerryLonghorn};
constexpr Entries<1> kNotaEntries{&kNotaAllegro};
constexpr Entries<1> kArmigerEntries{&kArmigerThunder};
constexpr Entries<1> kTrailblazerEntries{&kMuleT1Trailblazer};

// Row order is the order the catalogue lists tires, and a vehicle's defaults come from the first
// row whose key equals its model key. Two keys may share one Entries array, as the two armiger
// keys do. The size must equal the row count: more rows do not compile, and fewer leave trailing
// rows with an empty key and no entries.
constexpr std::array<TireModel, 30> kTireImageMap{{
    {"tuz_119lynx", kTuzEntries},
    {"don_72malamute", kDonEntries},
    {"invictus_typea", kInvictusEntries},
    {"minuteman_k370", kMinutemanEntries},
    {"wayfarer_st7050", kWayfarerEntries},
    {"tayga_6455b", kTaygaEntries},
    {"zikz_612c", kZikz612CEntries},
    {"hollander_m7", kHollanderEntries},
    {"step_pike", kStepPikeEntries},
    {"step_39331pike", kStepPikeEntries},
    {"baikal_65206", kBaikal65206Entries},
    {"kronenwerk_l34", kKronenwerkEntries},
    {"wayfarer_oft96", kOft96Entries},
    {"arling_750r", kArlingEntries},
    {"mule_t1", kMuleEntries},
    {"voron_3327", kVoronEntries},
    {"greenway_740cross", kGreenwayEntries},
    {"zikz_605e", kZikz605EEntries},
    {"mtk_proseka200", kProsekaEntries},
    {"azov_4317dl", kAzovEntries},
    {"alces_c400", kAlcesEntries},
    {"aramatsu_crayfish", kCrayfishEntries},
    {"mtk_2006", kMtk2006Entries},
    {"baikal_5916", kBaikal5916Entries},
    {"epec_hwc945", kEpecEntries},
    {"derry_longhorn", kDerryEntries},
    {"nota_allegro", kNotaEntries},
    {"armiger_thunder_exp", kArmigerEntries},
    {"armiger_thunder", kArmigerEntries},
    {"mule_t1_trailblazer", kTrailblazerEntries},
}};

// Tried in order, and only the first ending that matches is removed, so a longer ending must stand
// before any shorter ending that is its tail. "x_heavy_dumptruck_new" gives "x" because
// "_heavy_dumptruck_new" precedes "_dumptruck_new" and "_new". The size must equal the number of
// endings.
constexpr std::array<std::string_view, 52> kVidStripSuffixes{
    "_scout_new",
    "_scout_trailer_new",
    "_scout_trailer_res",
    "_scout_res",
    "_heavy_dumptruck_new",
    "_heavy_dumptruck_res",
    "_paver_new",
    "_paver_res",
    "_roller_new",
    "_roller_res",
    "_dumptruck_new",
    "_dumptruck_res",
    "_dozer_old",
    "_dozer_res",
    "_cargo_dozer_res",
    "_bridgelayer_res",
    "_mobile_scalper_res",
    "_crane_old",
    "_crane_res",
    "_heavy_crane_new",
    "_heavy_crane_grabber_new",
    "_heavy_crane_res",
    "_crane_cargo_new",
    "_crane_cargo_res",
    "_cargo_res",
    "_cargo_new",
    "_cargo_main",
    "_cargo_old",
    "_forwarder_new",
    "_forwarder_res",
    "_harvester_new",
    "_harvester_res",
    "_wood_grapple_new",
    "_wood_grapple_res",
    "_stump_mulcher_new",
    "_stump_mulcher_res",
    "_trench_digger_res",
    "_wood_grabber_res",
    "_cable_layer_old",
    "_cable_layer_res",
    "_light_transporter_res",
    "_heavy_transporter_res",
    "_mob_new",
    "_gas_semitrailer",
    "_explorer_res",
    "_civilian_new",
    "_slim",
    "_jollier",
    "_personnel_new",
    "_new",
    "_res",
    "_old",
};

}  // namespace

// A text without a nameTpl yields nullopt before any field is searched.
std::optional<WheelModel> wheel_model_of_text(std::string_view text) {
  std::optional<std::string> name = find_name_tpl(text);
  if (!name) return std::nullopt;
  WheelModel model{std::move(*name), {}, {}, {}};
  // Each field is searched over the whole text on its own, so width and mass may come from
  // different blocks. The slot pointers let one loop fill all three optionals.
  const std::pair<std::string_view, std::optional<double>*> fields[] = {
      {"width", &model.width}, {"radius", &model.radius}, {"mass", &model.mass}};
  for (const auto& [field, slot] : fields) {
    double value = 0;
    switch (find_wheel_field(text, field, value)) {
      // One unreadable number discards the whole model, even though its name was found.
      case Field::kBad:
        return std::nullopt;
      case Field::kFound:
        *slot = value;
        break;
      case Field::kMissing:
        break;
    }
  }
  return model;
}

std::vector<WheelModel> read_wheel_models(const pak::EntrySource& source) {
  std::vector<WheelModel> out;
  std::unordered_set<std::string> seen;
  // Listing failures are not caught and reach the caller.
  for (const std::string& name : source.list(is_wheel_model_entry)) {
    std::optional<std::string> text;
    try {
      text = pak::read_text(source, name);
    } catch (const std::exception&) {
      continue;  // an unreadable file defines nothing
    }
    // A read that gives no text is passed over like a read that throws.
    if (!text) continue;
    std::optional<WheelModel> model = wheel_model_of_text(*text);
    // The first file in listing order that names a model defines it; later files with the same
    // nameTpl are dropped even when their values differ. Because names are unique, the unstable
    // sort below still gives one fixed order.
    if (!model || !seen.insert(model->name).second) continue;
    out.push_back(std::move(*model));
  }
  // std::string's operator< compares bytes, so "Zeta" sorts before "alpha".
  std::sort(out.begin(), out.end(),
            [](const WheelModel& a, const WheelModel& b) { return a.name < b.name; });
  return out;
}

Json wheel_model_json(const WheelModel& model) {
  return JsonObject{{"name", model.name},
                    {"width", number_or_null(model.width)},
                    {"radius", number_or_null(model.radius)},
                    {"mass", number_or_null(model.mass)}};
}

// The caller gets its own shared pointer and keeps a usable list even if forget() runs right
// after.
WheelModelCache::List WheelModelCache::get() const {
  std::lock_guard lock(mutex_);
  return list_;
}

std::uint64_t WheelModelCache::generation() const {
  std::lock_guard lock(mutex_);
  return generation_;
}

// Example: a reader takes generation 3, forget() raises it to 4 during the read, and store(list,
// 3) drops the list. The next get() then misses, and the following read starts afresh.
void WheelModelCache::store(List list, std::uint64_t generation) {
  std::lock_guard lock(mutex_);
  if (generation == generation_) list_ = std::move(list);
}

void WheelModelCache::forget() {
  std::lock_guard lock(mutex_);
  // Clearing alone would not be enough: the counter must also change so that a read already in
  // progress cannot store its older list.
  list_.reset();
  ++generation_;
}

std::shared_ptr<const std::vector<WheelModel>> wheel_models(VehicleEditor& vehicles) {
  WheelModelCache& cache = vehicles.wheel_models();
  // A hit returns at once; on a miss the generation is taken before the pak is opened, so a
  // forget() at any later point blocks the store.
  if (WheelModelCache::List cached = cache.get()) return cached;
  const std::uint64_t generation = cache.generation();
  std::optional<pak::PakSource> source = vehicles.pak().open_game_pak();
  // The empty list is not stored, so a game pak that appears later is read on the next call.
  if (!source) return std::make_shared<const std::vector<WheelModel>>();
  // Two callers that both miss each read the pak, and the later store replaces the earlier one of
  // the same generation.
  auto list = std::make_shared<const std::vector<WheelModel>>(read_wheel_models(*source));
  cache.store(list, generation);
  return list;
}

std::span<const TireModel> tire_image_map() {
  return kTireImageMap;
}

std::span<const std::string_view> vid_strip_suffixes() {
  return kVidStripSuffixes;
}

// Example: "base_tuz_119lynx_scout_new" loses "base_" and then "_scout_new", giving "tuz_119lynx".
// At most one prefix and one ending go, so "x_new_res" gives "x_new".
std::string _vid_to_model_key(std::string_view vid) {
  constexpr std::string_view kBase = "base_";
  if (vid.starts_with(kBase)) vid.remove_prefix(kBase.size());
  for (std::string_view suffix : kVidStripSuffixes) {
    if (vid.ends_with(suffix)) {
      vid.remove_suffix(suffix.size());
      break;
    }
  }
  return std::string(vid);
}

// Example: "big_wheel_x2" drops "wheel_" and becomes "big x2", then "Big X2". A trailing "wheel"
// with no underscore stays, so "track_wheel" gives "Track Wheel".
std::string track_display_name(std::string_view name) {
  std::string text;
  constexpr std::string_view kWheel = "wheel_";
  for (std::size_t i = 0; i < name.size();) {
    if (name.substr(i).starts_with(kWheel)) {
      i += kWheel.size();
      continue;
    }
    text += name[i] == '_' ? ' ' : name[i];
    ++i;
  }
  bool after_letter = false;
  // Only ASCII letters reach toupper and tolower, and the cast to unsigned char keeps their
  // arguments in range.
  for (char& c : text) {
    if (is_letter(c)) {
      c = after_letter ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                       : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      after_letter = true;
    } else {
      after_letter = false;
    }
  }
  return text;
}

bool is_track_model(std::string_view name) {
  // The match is on substrings of the lower-cased name, so "wheel_Roller_big" counts as a track.
  const std::string lower = ascii_lower(name);
  for (std::string_view word : {"track", "roller", "katok", "asphalt"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

JsonObject tire_catalog(std::string_view vid, const std::vector<WheelModel>& models) {
  JsonArray tires;
  // The views point at the table's static strings, so they stay valid for the whole loop.
  std::set<std::string_view> added;
  for (const TireModel& model : kTireImageMap) {
    for (const TireEntry* e : model.entries) {
      // A file already listed is skipped, so an entry shared by several keys keeps the model_key
      // of the first row that holds it.
      if (!added.insert(e->file).second) continue;
      tires.emplace_back(JsonObject{{"file", e->file},
                                    {"url", std::string(kTireUrlPrefix) + std::string(e->file)},
                                    {"display", e->display},
                                    {"pos", e->pos.empty() ? Json() : Json(e->pos)},
                                    {"model_key", model.key}});
    }
  }
  JsonArray tracks;
  // Tracks keep the order of `models`, which read_wheel_models sorts by name.
  for (const WheelModel& m : models) {
    if (!is_track_model(m.name)) continue;
    tracks.emplace_back(JsonObject{{"nameTpl", m.name},
                                   {"display", track_display_name(m.name)},
                                   {"width", number_or_null(m.width)},
                                   {"radius", number_or_null(m.radius)},
                                   {"mass", number_or_null(m.mass)}});
  }
  const std::string key = _vid_to_model_key(vid);
  JsonObject own;
  // vehicle_defaults maps each file of the first row matching the key to its position, or to null
  // for "anywhere". It stays an empty object when no row matches.
  for (const TireModel& model : kTireImageMap) {
    if (model.key != key) continue;
    for (const TireEntry* e : model.entries) {
      own[e->file] = e->pos.empty() ? Json() : Json(e->pos);
    }
    break;
  }
  return JsonObject{{"tires", std::move(tires)},
                    {"tracks", std::move(tracks)},
                    {"model_key", key},
                    {"vehicle_defaults", std::move(own)}};
}

}  // namespace haulvane::vehicle
