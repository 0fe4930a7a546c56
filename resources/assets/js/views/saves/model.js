// The Saves screen's data rules, free of the DOM so node can test them: number
// texts, the edits of a loaded save view, the edit request sent back to the
// service, truck filtering and names, the backups' order and kinds, and the
// world resets' words and change-log entries.

import { matchesQuery } from '../../search.js';
import { Edits, cloneState, sameState } from '../../edits.js';
import { labelFromKey } from '../../names.js';
import { formatNumber, parseNumber } from '../../numbers.js';

export { cloneState, sameState };

// 1250000 -> "1,250,000", as every number is shown (numbers.js).
export const formatCount = formatNumber;

// 1250000 -> "$1,250,000", the form the change log uses for money.
export function formatMoney(value) {
  const text = formatCount(value);
  return text.startsWith('-') ? `-$${text.slice(1)}` : `$${text}`;
}

// A typed whole number, read as every number is typed (numbers.js: grouping
// and a leading "$" allowed, "1,250,000", "$ 1 000", "1.250.000"); null for
// anything else (fractions, letters, empty, beyond the exactly representable range).
export function parseWhole(text) {
  const parsed = parseNumber(text, { whole: true });
  return parsed.ok ? parsed.value : null;
}

export function mapLabel(id, mapLabels) {
  const label = mapLabels?.[id];
  return typeof label === 'string' && label !== '' ? label : id;
}

// Statistics the change log names; others get a label made from their key.
const STAT_LABELS = {
  vehiclesReachedRouteEnd: 'Vehicles reached route end',
  vehiclesRecovered: 'Vehicles recovered',
  resourcesRecycled: 'Resources recycled',
  resourcesPurchased: 'Resources purchased',
  bridgesBuilt: 'Bridges built',
  totalMoneyEarned: 'Total money earned',
  totalSunkenTruck: 'Trucks sunk',
};

export function statLabel(key) {
  return Object.hasOwn(STAT_LABELS, key) ? STAT_LABELS[key] : labelFromKey(key);
}

// Only whole-number statistics are editable: the service stores every statistic it
// is sent as a whole number, so sending a fractional one back would cut it.
export function editableStats(profileStatistics) {
  const out = {};
  if (!profileStatistics || typeof profileStatistics !== 'object' || Array.isArray(profileStatistics)) return out;
  for (const [key, value] of Object.entries(profileStatistics)) {
    if (typeof value === 'number' && Number.isSafeInteger(value)) out[key] = value;
  }
  return out;
}

export const RESOURCES = [
  { key: 'logs', label: 'Logs' },
  { key: 'steelBeams', label: 'Steel beams' },
  { key: 'concrete', label: 'Concrete' },
  { key: 'steelPipes', label: 'Steel pipes' },
];
const RESOURCE_KEYS = RESOURCES.map((r) => r.key);

// The per-map world files a slot may hold, one entry a kind: the flags of the
// save view that say the files are there and that they read as reset, the
// mark a map gets while they hold what the player did (and `resetMark`
// once reset), the suffixes of its files after the map id, the reset that
// acts on it (its button, what it does in the player's words, what it
// changes) and the change-log entry of that reset.
export const WORLD_FILES = [
  {
    kind: 'fog', has: 'fogFileExists', isReset: 'fogReset', mark: 'Explored', resetMark: 'Unexplored', suffixes: ['_fog_of_war'],
    reset: { label: 'Reset fog of war', effect: 'the map is unexplored again', effectMany: 'the maps are unexplored again', what: 'fog of war' },
    log: { field: 'Fog of war reset', from: 'Explored', to: 'Unexplored' },
  },
  {
    kind: 'terrain', has: 'terrainFileExists', isReset: 'terrainReset', mark: 'Ground changed', resetMark: null,
    suffixes: ['_terraforming_tile_grid', '_terrain_deform', '_terraforming'],
    reset: { label: 'Reset terrain', effect: 'ruts and dug ground go back to how the map started', effectMany: 'ruts and dug ground go back to how the maps started', what: 'ruts and dug ground' },
    log: { field: 'Terrain reset', from: 'Changed', to: 'As the map started' },
  },
  {
    kind: 'extrusion', has: 'extrusionFileExists', isReset: 'extrusionReset', mark: 'Raised ground', resetMark: null,
    suffixes: ['_extrusion_tile_grid', '_extrusion'],
    reset: { label: 'Reset extrusion', effect: 'raised ground goes back to how the map started', effectMany: 'raised ground goes back to how the maps started', what: 'raised ground' },
    log: { field: 'Extrusion reset', from: 'Raised', to: 'As the map started' },
  },
];

// The marks a map of the save view shows for its world files: [{kind, text,
// reset}] of the kinds whose files it holds, the mark of what the player did,
// or the reset mark (when the kind has one) once the files read as reset.
export function worldMarks(map) {
  const marks = [];
  for (const f of WORLD_FILES) {
    if (!map?.[f.has]) continue;
    if (!map[f.isReset]) marks.push({ kind: f.kind, text: f.mark, reset: false });
    else if (f.resetMark) marks.push({ kind: f.kind, text: f.resetMark, reset: true });
  }
  return marks;
}
const WORLD_FILE = Object.fromEntries(WORLD_FILES.map((f) => [f.kind, f]));

// The bulk changes of a save: the flag the edit request sets, what it is called
// and what it does.
export const BULK_CHANGES = [
  { flag: 'clear_all_locks', label: 'Clear all truck locks', text: 'Empties the save’s list of locked trucks, so every truck can be bought.' },
  { flag: 'lock_all', label: 'Lock all owned trucks', text: 'Adds every owned truck to the locked list and clears the list of newly unlocked trucks.' },
  { flag: 'discover_all_buildings', label: 'Discover all buildings', text: 'Marks every building on every map as discovered.' },
  { flag: 'complete_all_buildings', label: 'Complete all buildings', text: 'Marks every building on every map as done.' },
  { flag: 'unlock_all_map_trucks', label: 'Unlock owned trucks on unlocked maps', text: 'Makes every owned truck available on every map that is unlocked when saving.' },
];

const whole = (v) => (typeof v === 'number' && Number.isFinite(v) ? Math.trunc(v) : parseWhole(v) ?? 0);

// The editable state of a loaded save view. Two states made from the same view
// compare equal through sameState, which is how unsaved edits are noticed.
export function editState(view, levels) {
  const mapIds = Array.isArray(levels) && levels.length ? levels : (view.maps ?? []).map((m) => m.id);
  const g = view.general ?? {};
  const resources = {};
  const recovery = {};
  for (const id of mapIds) {
    const r = view.resources?.[id] ?? {};
    resources[id] = Object.fromEntries(RESOURCE_KEYS.map((k) => [k, whole(r[k])]));
    recovery[id] = whole(view.recovery?.[id]);
  }
  return {
    general: {
      companyName: typeof g.companyName === 'string' ? g.companyName : '',
      money: whole(g.money),
      xp: whole(g.xp),
      skipTutorial: !!g.skipTutorial,
      completedSideObjectivesCount: whole(g.completedSideObjectivesCount),
    },
    difficulty: { ...(view.difficulty ?? {}) },
    resources,
    recovery,
    trucks: (view.trucks ?? []).map((t) => ({ id: t.id, count: whole(t.count), locked: !!t.locked })),
    maps: (view.maps ?? []).map((m) => ({
      id: m.id,
      unlocked: !!m.unlocked,
      completed: !!m.completed,
      progress: whole(m.progress),
      infiniteRecovery: !!m.infiniteRecovery,
      discoverBuildings: false,
      completeBuildings: false,
    })),
    stats: editableStats(view.stats?.profileStatistics),
    flags: Object.fromEntries(BULK_CHANGES.map((c) => [c.flag, false])),
  };
}

// The edits of a loaded slot: editState as baseline and as the state the
// sections change. Validity keys start with the section ("general.money").
export function slotEdits(view, levels) {
  return new Edits(editState(view, levels));
}

// The edit request that saveSlot sends. Every truck and map is sent. Per-map
// members that are zero (or off) and were not touched are left out: the service
// would otherwise add empty entries for maps the player never reached.
export function buildEditRequest(state, baseline, { doBackup = true, difficultyDefs = [] } = {}) {
  const types = Object.fromEntries(difficultyDefs.map((d) => [d.key, d.type]));
  const difficulty = {};
  for (const [key, value] of Object.entries(state.difficulty)) {
    difficulty[key] = types[key] === 'bool' ? !!value : whole(value);
  }

  const recovery = {};
  for (const [id, coins] of Object.entries(state.recovery)) {
    if (coins !== 0 || coins !== baseline?.recovery?.[id]) recovery[id] = coins;
  }

  const resources = {};
  for (const [id, values] of Object.entries(state.resources)) {
    const before = baseline?.resources?.[id];
    const touched = RESOURCE_KEYS.some((k) => values[k] !== 0 || values[k] !== before?.[k]);
    if (touched) resources[id] = { ...values };
  }

  const baseMaps = new Map((baseline?.maps ?? []).map((m) => [m.id, m]));
  const maps = state.maps.map((m) => {
    const before = baseMaps.get(m.id);
    const entry = { id: m.id, unlocked: m.unlocked, completed: m.completed };
    if (m.progress !== 0 || m.progress !== before?.progress) entry.progress = m.progress;
    if (m.infiniteRecovery || m.infiniteRecovery !== before?.infiniteRecovery) entry.infiniteRecovery = m.infiniteRecovery;
    entry.discoverBuildings = m.discoverBuildings;
    entry.completeBuildings = m.completeBuildings;
    return entry;
  });

  const flags = { ...state.flags };
  if (flags.clear_all_locks) flags.lock_all = false; // the service ignores it then; say so plainly

  return {
    general: { ...state.general },
    recovery,
    difficulty,
    resources,
    trucks: state.trucks.map(({ id, count, locked }) => ({ id, count, locked })),
    maps,
    stats: { ...state.stats },
    do_backup: !!doBackup,
    ...flags,
  };
}

// The service reads a truck's "locked" only when its new count is 0, and only for
// trucks the save owned: a lock switch is offered exactly then.
export function lockEditable(count, loadedCount) {
  return count === 0 && loadedCount > 0;
}

// The choices of the trucks' "Show" filter and the rows each keeps. They look at
// the edited count and lock, so that a row stays where the user expects it.
export const TRUCK_FILTERS = [
  { value: 'all', label: 'All trucks', keeps: () => true },
  { value: 'owned', label: 'Owned', keeps: ({ edit }) => edit.count > 0 },
  { value: 'deployed', label: 'Deployed', keeps: ({ truck }) => truck.deployed > 0 },
  { value: 'locked', label: 'Locked', keeps: ({ edit }) => edit.locked },
  { value: 'extra', label: 'Extra content', keeps: ({ truck }) => !!truck.isExtra },
];

// rows: [{truck (view entry), edit ({count, locked})}]; `show` is a filter's value.
export function filterTrucks(rows, { query = '', show = 'all' } = {}) {
  const keeps = TRUCK_FILTERS.find((f) => f.value === show)?.keeps ?? TRUCK_FILTERS[0].keeps;
  return rows.filter((row) => keeps(row) && matchesQuery(row.truck, query));
}

// What made a backup, from its name (and, for a name without a kind, its
// change log: only a world reset records changes in a backup it made without
// a kind in its name, before those got one): {key, label}.
export const BACKUP_KINDS = {
  auto: 'Before a save',
  prerestore: 'Before a restore',
  prereset: 'Before a world reset',
  manual: 'Backed up by you',
  imported: 'From the game’s old backups',
};

const STAMPED = /^.+?_.+?_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d(?:_([a-z]+))?$/;

export function backupKind(backup) {
  const m = STAMPED.exec(String(backup?.name ?? ''));
  let key = !m ? 'imported' : m[1] ?? 'manual';
  if (!Object.hasOwn(BACKUP_KINDS, key)) key = 'manual';
  if (key === 'manual' && Array.isArray(backup?.changelog?.changes) && backup.changelog.changes.length > 0) key = 'prereset';
  return { key, label: BACKUP_KINDS[key] };
}

// Backups newest first by the time in their names ("ts"), whatever order the
// service listed them in (it goes by folder times, which a restore copies).
export function sortBackups(backups) {
  return [...(Array.isArray(backups) ? backups : [])].sort((a, b) => {
    const ta = String(a?.ts ?? '');
    const tb = String(b?.ts ?? '');
    return ta < tb ? 1 : ta > tb ? -1 : String(b?.name ?? '').localeCompare(String(a?.name ?? ''));
  });
}

// The name a truck is shown with: the vehicle list's name from the manifest
// when it knows the truck (`names`, by id), else the save view's own name.
export function truckName(truck, names) {
  const listed = names?.[truck?.id];
  return typeof listed === 'string' && listed !== '' ? listed : String(truck?.name ?? truck?.id ?? '');
}

// The folder name at the end of a path the service answered (either separator).
export function baseName(path) {
  const parts = String(path ?? '').split(/[\\/]+/).filter(Boolean);
  return parts.length ? parts[parts.length - 1] : '';
}

// The suffixes of all world files, longest first so that a tile-grid file is
// not taken for its base kind.
const SUFFIXES = WORLD_FILES.flatMap((f) => f.suffixes.map((suffix) => ({ suffix, kind: f.kind })))
  .sort((a, b) => b.suffix.length - a.suffix.length);

// "rb_map_01_x_terraforming" -> { mapId: "rb_map_01_x", kind: "terrain" }; null when
// the name has none of the suffixes.
export function splitMapFile(fileName) {
  for (const { suffix, kind } of SUFFIXES) {
    if (fileName.endsWith(suffix) && fileName.length > suffix.length) {
      return { mapId: fileName.slice(0, -suffix.length), kind };
    }
  }
  return null;
}

// Change-log entries for a world reset: `done` holds map ids (fog) or file names
// (terrain, extrusion); one entry per map and kind, in the order first seen.
export function resetChangeEntries(kind, done, mapLabels) {
  const seen = new Set();
  const out = [];
  for (const name of done ?? []) {
    const split = kind === 'fog' ? { mapId: name, kind } : splitMapFile(name);
    if (!split || !WORLD_FILE[split.kind]) continue;
    const key = `${split.kind} ${split.mapId}`;
    if (seen.has(key)) continue;
    seen.add(key);
    const texts = WORLD_FILE[split.kind].log;
    out.push({ field: `${texts.field} (${mapLabel(split.mapId, mapLabels)})`, from: texts.from, to: texts.to, category: 'maps' });
  }
  return out;
}
