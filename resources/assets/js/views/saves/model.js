// The Saves screen's data rules, free of the DOM so node can test them: number
// texts, the editable state made from a loaded save view, the edit request sent
// back to the service, truck filtering and the change-log entries of world resets.

import { matchesQuery } from '../../search.js';

const COUNT = new Intl.NumberFormat('en-US', { maximumFractionDigits: 2 });

// 1250000 -> "1,250,000"; anything that is not a finite number is shown as it is.
export function formatCount(value) {
  const n = typeof value === 'number' ? value : Number(value);
  if (value === null || value === undefined || value === '' || !Number.isFinite(n)) return String(value ?? '');
  return COUNT.format(n);
}

// 1250000 -> "$1,250,000", the form the change log uses for money.
export function formatMoney(value) {
  const text = formatCount(value);
  return text.startsWith('-') ? `-$${text.slice(1)}` : `$${text}`;
}

// A typed whole number: digit grouping, blanks and a leading "$" are allowed
// ("1,250,000", "$ 1 000"); null for anything else (fractions, letters, empty,
// beyond the exactly representable range).
export function parseWhole(text) {
  const cleaned = String(text ?? '').replace(/[\s,_\u00a0\u202f]/g, '').replace(/^([-+]?)\$/, '$1');
  if (!/^[-+]?\d+$/.test(cleaned)) return null;
  const n = Number(cleaned);
  return Number.isSafeInteger(n) ? (Object.is(n, -0) ? 0 : n) : null;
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

// "totalMoneyEarned" -> "Total money earned"; acronyms stay as they are.
export function statLabel(key) {
  if (STAT_LABELS[key]) return STAT_LABELS[key];
  const words = String(key)
    .replace(/_/g, ' ')
    .replace(/([a-z0-9])([A-Z])/g, '$1 $2')
    .replace(/([A-Z]+)([A-Z][a-z])/g, '$1 $2')
    .split(/\s+/)
    .filter(Boolean)
    .map((w) => (/^[A-Z0-9]{2,}$/.test(w) ? w : w.toLowerCase()));
  if (words.length === 0) return String(key);
  return [words[0][0].toUpperCase() + words[0].slice(1), ...words.slice(1)].join(' ');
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

// The per-map world files a slot may hold: the flag of the save view that says
// it is there and the short name it is shown with.
export const WORLD_FILES = [
  { kind: 'fog', name: 'Fog', has: 'fogFileExists' },
  { kind: 'terrain', name: 'Terrain', has: 'terrainFileExists' },
  { kind: 'extrusion', name: 'Extrusion', has: 'extrusionFileExists' },
];

export const BULK_FLAGS = [
  'clear_all_locks',
  'lock_all',
  'discover_all_buildings',
  'complete_all_buildings',
  'unlock_all_map_trucks',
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
    flags: Object.fromEntries(BULK_FLAGS.map((f) => [f, false])),
  };
}

export function cloneState(state) {
  return structuredClone(state);
}

export function sameState(a, b) {
  return JSON.stringify(a) === JSON.stringify(b);
}

// The edit request for POST /api/save/<slot>. Every truck and map is sent. Per-map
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

export const TRUCK_FILTERS = [
  { value: 'all', label: 'All trucks' },
  { value: 'owned', label: 'Owned' },
  { value: 'deployed', label: 'Deployed' },
  { value: 'locked', label: 'Locked' },
  { value: 'extra', label: 'Extra content' },
];

// rows: [{truck (view entry), edit ({count, locked})}]; the filter looks at the
// edited count and lock so that a row stays where the user expects it.
export function filterTrucks(rows, { query = '', show = 'all' } = {}) {
  return rows.filter(({ truck, edit }) => {
    if (show === 'owned' && !(edit.count > 0)) return false;
    if (show === 'deployed' && !(truck.deployed > 0)) return false;
    if (show === 'locked' && !edit.locked) return false;
    if (show === 'extra' && !truck.isExtra) return false;
    return matchesQuery(truck, query);
  });
}

// The folder name at the end of a path the service answered (either separator).
export function baseName(path) {
  const parts = String(path ?? '').split(/[\\/]+/).filter(Boolean);
  return parts.length ? parts[parts.length - 1] : '';
}

// Per-map file suffixes of the world resets, longest first so that a tile-grid
// file is not taken for its base kind.
const RESET_SUFFIXES = [
  { suffix: '_terraforming_tile_grid', kind: 'terrain' },
  { suffix: '_extrusion_tile_grid', kind: 'extrusion' },
  { suffix: '_terrain_deform', kind: 'terrain' },
  { suffix: '_terraforming', kind: 'terrain' },
  { suffix: '_extrusion', kind: 'extrusion' },
  { suffix: '_fog_of_war', kind: 'fog' },
];

// "rb_map_01_x_terraforming" -> { mapId: "rb_map_01_x", kind: "terrain" }; null when
// the name has none of the suffixes.
export function splitMapFile(fileName) {
  for (const { suffix, kind } of RESET_SUFFIXES) {
    if (fileName.endsWith(suffix) && fileName.length > suffix.length) {
      return { mapId: fileName.slice(0, -suffix.length), kind };
    }
  }
  return null;
}

const RESET_TEXTS = {
  fog: { field: 'Fog cleared', from: 'Fogged', to: 'Cleared' },
  terrain: { field: 'Terrain reset', from: 'Deformed', to: 'Reset' },
  extrusion: { field: 'Extrusion reset', from: 'Extruded', to: 'Reset' },
};

// Change-log entries for a world reset: `done` holds map ids (fog) or file names
// (terrain, extrusion); one entry per map and kind, in the order first seen.
export function resetChangeEntries(kind, done, mapLabels) {
  const seen = new Set();
  const out = [];
  for (const name of done ?? []) {
    const split = kind === 'fog' ? { mapId: name, kind } : splitMapFile(name);
    if (!split || !RESET_TEXTS[split.kind]) continue;
    const key = `${split.kind} ${split.mapId}`;
    if (seen.has(key)) continue;
    seen.add(key);
    const texts = RESET_TEXTS[split.kind];
    out.push({ field: `${texts.field} (${mapLabel(split.mapId, mapLabels)})`, from: texts.from, to: texts.to, category: 'maps' });
  }
  return out;
}
