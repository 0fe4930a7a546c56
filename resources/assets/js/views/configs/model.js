// The Configs & snapshots screen's data rules, free of the DOM so node can
// test them: preview rows grouped and filtered, how values, dates and counts
// read, the strings a file holds that cannot be written into game files, and
// the autosave line.

import { formatNumber } from '../../numbers.js';

export const SNAPSHOT_FORMAT = 'haulvane_editor_snapshot';
export const CONFIG_FORMAT = 'haulvane_vehicle_config';
export const AUTOSAVE_NOTE = '__autosave__';

const isObject = (v) => !!v && typeof v === 'object' && !Array.isArray(v);

export function plural(n, one, many = `${one}s`) {
  const count = Number(n) || 0;
  return `${count} ${count === 1 ? one : many}`;
}

// "2025-03-01T14:05:09" -> "2025-03-01 14:05:09"; anything else as it is.
export function formatCreated(created) {
  const text = typeof created === 'string' ? created : '';
  return /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d/.test(text) ? text.replace('T', ' ') : text;
}

// How a value of a preview row reads: null is "not set", numbers and
// switches as on the vehicle page, texts as they are.
export function formatPreviewValue(value) {
  if (value === null || value === undefined) return 'not set';
  if (typeof value === 'boolean') return value ? 'On' : 'Off';
  if (typeof value === 'string') return value === '' ? '""' : value;
  if (typeof value === 'number') return formatNumber(value);
  return JSON.stringify(value);
}

// The rows of a preview answer in groups: the vehicle's main values, then one
// group per wheel in the service's order, then the engine sound. With
// `onlyChanges` only rows that will change are kept and groups left empty go.
// Returns {groups: [{key, title, type, wheel, rows}], total, changing}.
export function previewGroups(rows, { onlyChanges = true } = {}) {
  const list = Array.isArray(rows) ? rows.filter(isObject) : [];
  const groups = [];
  const byKey = new Map();
  const groupOf = (row) => {
    const type = row.type === 'wheel' || row.type === 'sound' ? row.type : 'main';
    const key = type === 'wheel' ? `wheel:${row.wheel ?? ''}` : type;
    if (!byKey.has(key)) {
      const title = type === 'wheel' ? `Wheel ${row.wheel ?? ''}` : type === 'sound' ? 'Engine sound' : 'Vehicle values';
      const group = { key, title, type, wheel: type === 'wheel' ? String(row.wheel ?? '') : null, rows: [] };
      byKey.set(key, group);
      groups.push(group);
    }
    return byKey.get(key);
  };
  for (const row of list) {
    const group = groupOf(row);
    if (!onlyChanges || row.will_change === true) group.rows.push(row);
  }
  const order = { main: 0, wheel: 1, sound: 2 };
  const shown = groups.filter((g) => g.rows.length > 0).sort((a, b) => order[a.type] - order[b.type]);
  return { groups: shown, total: list.length, changing: list.filter((r) => r.will_change === true).length };
}

// The dot paths (with their wheel) whose strings the service refuses to write:
// a double quote, a backslash or a line break would break the game file. Only
// values that are written count (scalars other than null at paths that are
// not type tags).
export function unsafeValues(config) {
  const out = [];
  if (!isObject(config)) return out;
  const noise = (path) => path === '' || path.includes('.__type') || path.endsWith('__type');
  const bad = (v) => typeof v === 'string' && /["\\\r\n]/.test(v);
  const scan = (changes, wheel) => {
    if (!isObject(changes)) return;
    for (const [path, value] of Object.entries(changes)) {
      if (!noise(path) && bad(value)) out.push({ path, wheel });
    }
  };
  scan(config.changes, null);
  if (isObject(config.wheelChanges)) {
    for (const [wheel, changes] of Object.entries(config.wheelChanges)) scan(changes, wheel);
  }
  if (bad(config.soundPrefix)) out.push({ path: 'soundPrefix', wheel: null });
  return out;
}

// The number of values a configuration object holds, as the list counts them.
export function configValueCount(config) {
  if (!isObject(config)) return 0;
  const scalars = (o) => (isObject(o) ? Object.values(o).filter((v) => v === null || typeof v !== 'object').length : 0);
  let n = scalars(config.changes);
  if (isObject(config.wheelChanges)) for (const w of Object.values(config.wheelChanges)) n += scalars(w);
  if (typeof config.soundPrefix === 'string' && config.soundPrefix) n += 1;
  return n;
}

// A snapshot object's vehicles and total changes.
export function snapshotCounts(snapshot) {
  const vehicles = isObject(snapshot?.vehicles) ? snapshot.vehicles : {};
  let changes = 0;
  for (const entry of Object.values(vehicles)) {
    if (!isObject(entry)) continue;
    if (isObject(entry.changes)) changes += Object.keys(entry.changes).length;
    if (isObject(entry.wheelChanges)) {
      for (const w of Object.values(entry.wheelChanges)) if (isObject(w)) changes += Object.keys(w).length;
    }
  }
  return { vehicles: Object.keys(vehicles).length, changes };
}

// The line of the autosave status.
export function autosaveLine(status) {
  if (!isObject(status) || status.exists !== true) return 'No autosave yet. It is written after every vehicle save and configuration apply.';
  const when = formatCreated(status.created) || 'an unknown time';
  return `Last autosave: ${when}, ${plural(status.vehicle_count, 'vehicle')}, ${plural(status.total_changes, 'change')}`;
}

// Whether the autosave holds edits to apply again.
export const autosaveHasEdits = (status) => isObject(status) && status.exists === true && Number(status.vehicle_count) > 0;

// The note of a snapshot as the list shows it.
export const snapshotNote = (note) => (note === AUTOSAVE_NOTE ? 'Autosave' : typeof note === 'string' ? note : '');

// The vehicles offered as targets of a preview: the list's, by name, with the
// configuration's own vehicle first when the list has it.
export function targetOptions(vehicles, ownId) {
  const list = (Array.isArray(vehicles) ? vehicles : []).filter((v) => isObject(v) && typeof v.id === 'string');
  list.sort((a, b) => String(a.name ?? a.id).localeCompare(String(b.name ?? b.id), 'en', { sensitivity: 'base', numeric: true }));
  const own = list.findIndex((v) => v.id === ownId);
  if (own > 0) list.unshift(...list.splice(own, 1));
  return list.map((v) => ({ value: v.id, label: v.name && v.name !== v.id ? `${v.name} (${v.id})` : v.id }));
}
