// Data rules of the vehicle backups, the reset preview and the tire picker,
// free of the DOM so node can test them.

import { allFields, formatValue } from './model.js';

// The kinds of vehicle backup entries, in the order the filter chips show them.
export const KINDS = [
  { id: 'auto', label: 'Before a save', chip: 'auto' },
  { id: 'prereset', label: 'Before a reset', chip: 'prereset' },
  { id: 'prerestore', label: 'Before a restore', chip: 'prerestore' },
  { id: 'config_apply', label: 'Before a configuration', chip: 'config_apply' },
  { id: 'manual', label: 'Copied in', chip: 'manual' },
];

const isObject = (v) => !!v && typeof v === 'object' && !Array.isArray(v);

export function kindLabel(kind) {
  return KINDS.find((k) => k.id === kind)?.label ?? 'Copied in';
}

// The entries shown for a filter {kinds: Set of kind ids (empty: all),
// vehicle: id or ''}: newest first as the service lists them.
export function filterBackups(backups, { kinds = new Set(), vehicle = '' } = {}) {
  return (Array.isArray(backups) ? backups : []).filter(
    (b) => isObject(b) && (kinds.size === 0 || kinds.has(b.kind)) && (!vehicle || b.vehicle === vehicle),
  );
}

// [{vehicle, count}] of the vehicles the entries name, by id.
export function backupVehicles(backups) {
  const counts = new Map();
  for (const b of Array.isArray(backups) ? backups : []) {
    if (isObject(b) && typeof b.vehicle === 'string') counts.set(b.vehicle, (counts.get(b.vehicle) ?? 0) + 1);
  }
  return [...counts.entries()].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)).map(([vehicle, count]) => ({ vehicle, count }));
}

// A dot path as a short label: its last parts without the "properties." and
// property-block prefixes ("engine.params.torque" -> "Engine › Torque").
export function pathLabel(path) {
  const parts = String(path).split('.').filter((p) => p && p !== 'properties' && p !== 'params' && !/^prop_/.test(p));
  const word = (p) => {
    if (/^\[\d+\]$/.test(p)) return `#${Number(p.slice(1, -1)) + 1}`;
    const w = p.replace(/([a-z0-9])([A-Z])/g, '$1 $2').replace(/_/g, ' ').toLowerCase();
    return w.charAt(0).toUpperCase() + w.slice(1);
  };
  return parts.length ? parts.map(word).join(' › ') : String(path);
}

const shown = (v) => (v === null || v === undefined ? 'none' : formatValue(v));

// The rows of a change log as a table: [{scope, path, label, old, new}] with
// scope 'main', 'wheel <name>' or 'sound'; old and new as text.
export function changeRows(changelog) {
  if (!isObject(changelog)) return [];
  const rows = [];
  const add = (scope, path, change) => {
    const c = isObject(change) ? change : {};
    rows.push({ scope, path, label: path === null ? 'Engine sound set' : pathLabel(path), old: shown(c.old), new: shown(c.new) });
  };
  if (isObject(changelog.changes)) for (const [path, change] of Object.entries(changelog.changes)) add('main', path, change);
  if (isObject(changelog.wheelChanges)) {
    for (const [wheel, paths] of Object.entries(changelog.wheelChanges)) {
      if (isObject(paths)) for (const [path, change] of Object.entries(paths)) add(`wheel ${wheel}`, path, change);
    }
  }
  if (isObject(changelog.soundChange)) add('sound', null, changelog.soundChange);
  return rows;
}

// What a reset to defaults changes, from vehicleFields() of the load answer:
// [{label, where, old, new}] for each value whose default is set and differs,
// the centre of mass losing its value when its default is none, and the sound set.
export function resetPreview(shownFields) {
  const rows = [];
  for (const f of allFields(shownFields)) {
    if (f.default === undefined || f.status !== 'differs') continue;
    if (f.default === null && !(f.path.includes('centerOfMassOffset') && f.value !== null)) continue;
    rows.push({ label: f.label, where: f.wheel === null ? '' : `wheel ${f.wheel}`, old: shown(f.value), new: shown(f.default) });
  }
  const s = shownFields.sound;
  if (s?.current && s.default && s.current !== s.default) rows.push({ label: 'Engine sound set', where: '', old: s.current, new: s.default });
  return rows;
}

// The tire picker's pictures: the vehicle's own first (in the catalogue's
// order, each with its position), then the others. [{...tire, own, posLabel}]
const POSITIONS = { front: 'Front', back: 'Rear', trailer: 'Trailer' };
export function pickerTires(catalogue) {
  const tires = Array.isArray(catalogue?.tires) ? catalogue.tires.filter(isObject) : [];
  const own = isObject(catalogue?.vehicle_defaults) ? catalogue.vehicle_defaults : {};
  const mark = (t) => {
    const isOwn = Object.hasOwn(own, t.file);
    const pos = isOwn ? own[t.file] : t.pos;
    return { ...t, own: isOwn, posLabel: pos ? POSITIONS[pos] ?? pos : isOwn ? 'Any position' : '' };
  };
  return [...tires.filter((t) => Object.hasOwn(own, t.file)), ...tires.filter((t) => !Object.hasOwn(own, t.file))].map(mark);
}

// A size in the picker: "w 0.5 · r 1.2 · 90 kg", leaving out what is unknown.
export function modelSize({ width, radius, mass }) {
  const parts = [];
  if (typeof width === 'number') parts.push(`width ${width}`);
  if (typeof radius === 'number') parts.push(`radius ${radius}`);
  if (typeof mass === 'number') parts.push(`${mass} kg`);
  return parts.join(' · ');
}
