// The Vehicles screen's data rules, free of the DOM so node can test them: the
// list grouped by category with its marks, typed input read back into game
// values and checked against what the game can take and what its vehicles
// use, the fields of a loaded vehicle with their dot paths, defaults and
// choices, the edits of a loaded vehicle, the save request and what it changed.

import { matchesQuery } from '../../search.js';
import { Edits } from '../../edits.js';
import { formatNumber, parseNumber } from '../../numbers.js';
import { judgeValue, pathPattern, usualRange } from './value_rules.js';
import {
  COM_PATH, FRICTION_BASE, GB, GEAR_COLUMNS, GROUPS, RB, SLOT_COLUMNS, SUSPENSION_COLUMNS, TABS, codeLabel, hardLimit, rank, wheelFieldInfo,
} from './labels.js';
import { labelFromKey } from '../../names.js';

// ---------------------------------------------------------------- the list

// Categories the service derives, in the order the list shows them; a category
// only a manifest names goes after these, "Other" always last.
export const CATEGORY_ORDER = ['Scouts', 'Cargo', 'Logging', 'Road Works', 'Cranes', 'Special'];
const OTHER = 'Other';

function categoryRank(name) {
  const at = CATEGORY_ORDER.indexOf(name);
  if (at >= 0) return [0, at, ''];
  if (name === OTHER) return [2, 0, ''];
  return [1, 0, name.toLowerCase()];
}

function compareRanks(a, b) {
  for (let i = 0; i < a.length; i++) {
    if (a[i] < b[i]) return -1;
    if (a[i] > b[i]) return 1;
  }
  return 0;
}

const byName = (a, b) =>
  String(a.name ?? '').localeCompare(String(b.name ?? ''), 'en', { sensitivity: 'base', numeric: true }) ||
  (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);

// [{category, vehicles}] of the vehicles matching `query`, categories in list
// order and vehicles by name; categories left without a match are left out.
export function groupVehicles(vehicles, query = '') {
  const groups = new Map();
  for (const v of Array.isArray(vehicles) ? vehicles : []) {
    if (!v || typeof v.id !== 'string' || !matchesQuery(v, query)) continue;
    const category = typeof v.category === 'string' && v.category.trim() ? v.category.trim() : OTHER;
    if (!groups.has(category)) groups.set(category, []);
    groups.get(category).push(v);
  }
  return [...groups.entries()]
    .sort(([a], [b]) => compareRanks(categoryRank(a), categoryRank(b)))
    .map(([category, list]) => ({ category, vehicles: list.sort(byName) }));
}

// The marks of a vehicle in the list and on its page: "Edited" with the
// number of values that differ from its defaults (`edited`, from the
// service's count), "Found by scan" for a vehicle the defaults that came with
// the editor lack, which says something only when some came with it
// (`bundledCount`), and a warning for one the game's truck catalogue does not
// know (the save editor does not offer it).
export function vehicleMarks(vehicle, { edited = 0, bundledCount = 0 } = {}) {
  const marks = [];
  if (edited > 0) {
    marks.push({ text: `Edited · ${edited}`, kind: 'warning', title: `${edited} ${edited === 1 ? 'value differs' : 'values differ'} from this vehicle’s defaults` });
  }
  if (vehicle?.isNew === true && bundledCount > 0) {
    marks.push({ text: 'Found by scan', kind: 'info', title: 'The editor did not know this vehicle when it was made; its defaults come from your scan of the game archive' });
  }
  if (vehicle?.known === false) marks.push({ text: 'Not in catalogue', kind: 'warning', title: 'Not in the game’s truck catalogue, for example a modded truck' });
  return marks;
}

// ---------------------------------------------------------------- values

export function isScalar(v) {
  return v === null || typeof v === 'boolean' || typeof v === 'string' || (typeof v === 'number' && Number.isFinite(v));
}

// The kind of control a value gets: its own type, else the type of its
// default, else none (nothing to edit).
export function valueKind(value, fallback) {
  for (const v of [value, fallback]) {
    if (typeof v === 'boolean') return 'boolean';
    if (typeof v === 'number') return 'number';
    if (typeof v === 'string') return 'string';
  }
  return 'none';
}

// Reads typed text back into a value of `kind`. Numbers are read as on every
// screen (numbers.js: grouping ignored, a period or one comma for decimals).
// Strings are written into the game file between quotes as they stand, so a
// quotation mark, a backslash or a line break would break the file and is
// refused. `allowEmpty` makes empty text mean "no value" (null).
// Returns {ok: true, value} or {ok: false, error}.
export function parseInput(kind, text, { allowEmpty = false } = {}) {
  if (kind === 'boolean') {
    if (typeof text === 'boolean') return { ok: true, value: text };
    const t = String(text ?? '').trim().toLowerCase();
    if (t === 'true') return { ok: true, value: true };
    if (t === 'false') return { ok: true, value: false };
    return { ok: false, error: 'Choose on or off' };
  }
  if (kind === 'string') {
    const s = String(text ?? '');
    if (/["\\\r\n]/.test(s)) return { ok: false, error: 'Quotation marks, backslashes and line breaks cannot be used here' };
    return { ok: true, value: s };
  }
  if (kind === 'number') {
    if (String(text ?? '').trim() === '' && allowEmpty) return { ok: true, value: null };
    return parseNumber(text);
  }
  return { ok: false, error: 'This value cannot be edited' };
}

export function sameValue(a, b) {
  return a === b || (a === null && b === undefined) || (a === undefined && b === null);
}

// The game file keeps fractional numbers with six significant digits: the
// value that will be read back, when it differs from the typed one.
export function storedForm(value) {
  if (typeof value !== 'number' || Number.isInteger(value)) return null;
  const stored = Number(value.toPrecision(6));
  return stored === value ? null : stored;
}

// The text a value is shown as in an input and in notes: numbers as on every
// screen, switches as On and Off.
export function formatValue(value) {
  if (value === null || value === undefined) return '';
  if (typeof value === 'boolean') return value ? 'On' : 'Off';
  if (typeof value === 'number') return formatNumber(value);
  return String(value);
}

// ---------------------------------------------------------------- defaults

const SCALAR_GROUPS = [
  'engine', 'drivetrain', 'steering', 'fuel', 'water', 'winch', 'crane_ik', 'crane_rb', 'dozer', 'flattener',
  'roller', 'paver', 'sand_scalper', 'bridge', 'dump', 'towing', 'gearbox_params', 'gearbox_special',
  'reserve_tank', 'center_of_mass',
];

const isObject = (v) => !!v && typeof v === 'object' && !Array.isArray(v);

// Dot path -> default value of a vehicle defaults entry, the way the service
// reads them when it resets: the scalar groups, gears, suspension and wheel
// slots at their array positions, then flat dot-path members.
export function defaultsByPath(entry) {
  const out = new Map();
  if (!isObject(entry)) return out;
  const put = (path, value) => {
    if (isScalar(value) && !out.has(path)) out.set(path, value);
  };
  for (const group of SCALAR_GROUPS) {
    if (isObject(entry[group])) for (const [path, value] of Object.entries(entry[group])) put(path, value);
  }
  if (Array.isArray(entry.gears)) {
    entry.gears.forEach((gear, i) => {
      if (isObject(gear)) for (const [field, value] of Object.entries(gear)) put(`${GB}gears.[${i}].${field}`, value);
    });
  }
  const s = entry.suspension;
  if (isObject(s) && s.type === 'axleCollection' && Array.isArray(s.axles)) {
    s.axles.forEach((axle, i) => {
      if (isObject(axle)) for (const [field, value] of Object.entries(axle)) put(`${RB}suspensionAxleCollection.[${i}].${field}`, value);
    });
  } else if (isObject(s) && s.type === 'set') {
    for (const side of ['front', 'rear']) {
      if (isObject(s[side])) for (const [field, value] of Object.entries(s[side])) put(`${RB}suspensionSet.${side}.${field}`, value);
    }
  }
  if (Array.isArray(entry.wheelSlots)) {
    entry.wheelSlots.forEach((slot, i) => {
      if (isObject(slot)) for (const [field, value] of Object.entries(slot)) put(`${RB}wheelSlotWithDescs.[${i}].${field}`, value);
    });
  }
  for (const [key, value] of Object.entries(entry)) {
    if (key.startsWith('properties.')) put(key, value);
  }
  return out;
}

// Dot path -> default value of one wheel defaults entry.
export function wheelDefaultsByPath(entry) {
  const out = new Map();
  if (!isObject(entry)) return out;
  for (const [key, value] of Object.entries(entry)) {
    if (key === 'friction' && isObject(value)) {
      for (const [surface, fields] of Object.entries(value)) {
        if (!isObject(fields)) continue;
        for (const [field, v] of Object.entries(fields)) if (isScalar(v)) out.set(`${FRICTION_BASE}.${surface}.${field}`, v);
      }
    } else if (isScalar(value)) {
      out.set(key, value);
    }
  }
  return out;
}

// 'same', 'differs', or 'unknown' when no default is recorded for the path.
export function compareWithDefault(value, def) {
  if (def === undefined) return 'unknown';
  return sameValue(value ?? null, def) ? 'same' : 'differs';
}

// ---------------------------------------------------------------- a loaded vehicle

// One shown value: where it is written (`wheel` is null for the main file, else
// the wheel's short name, which may be any name, "main" included; and its dot
// path), how it is labelled and in which part of the page (`place`), what it is
// now and by default, whether it can be edited, and what it may be: the
// limit the game sets, the usual range of the game's vehicles and, for a text
// setting of fixed codes, its choices [{value, label}]. A value the file lacks
// cannot be written (the service passes over paths the file does not have),
// except the centre of mass, whose block the service adds.
function makeField({ wheel = null, path, label, unit, value, defaults, exported, hints, place }) {
  const def = defaults.get(path);
  const kind = path === COM_PATH ? 'number' : valueKind(value, def);
  const editable = exported && kind !== 'none' && (value !== null || path === COM_PATH);
  const pattern = pathPattern(path);
  const codes = kind === 'string' && Array.isArray(hints.choices?.[pattern]) ? hints.choices[pattern].filter((c) => typeof c === 'string') : [];
  return {
    key: wheel === null ? `main|${path}` : `wheel:${wheel}|${path}`,
    wheel,
    scope: wheel === null ? 'main' : 'wheel',
    path,
    label,
    place,
    unit: unit ?? '',
    value: value ?? null,
    default: def,
    kind,
    editable,
    exported: !!exported,
    allowEmpty: path === COM_PATH && value === null,
    status: compareWithDefault(value ?? null, def),
    limit: kind === 'number' ? hardLimit(path) : null,
    usual: kind === 'number' ? usualRange(hints.ranges?.[pattern]) : null,
    choices: codes.length ? codes.map((code) => ({ value: code, label: codeLabel(code, codes) })) : null,
  };
}

// Where each wheel slot sits, by axle: front axles first, then rear ones, each
// numbered from the front when there are several ("Rear axle 2, left"). The
// slots of one side are taken in file order. Slots that do not say where
// they are get no name.
export function slotPositions(slots) {
  const sideOf = (s) => (s.isRightSided === true ? 'right' : s.isRightSided === false ? 'left' : null);
  const endOf = (s) => (s.isRear === true ? 'rear' : s.isRear === false ? 'front' : null);
  const seen = {};
  const axles = { front: 0, rear: 0 };
  const ordinals = slots.map((s) => {
    const end = endOf(s);
    const side = sideOf(s);
    if (!end || !side) return null;
    const key = `${end}|${side}`;
    seen[key] = (seen[key] ?? 0) + 1;
    axles[end] = Math.max(axles[end], seen[key]);
    return { end, side, n: seen[key] };
  });
  return ordinals.map((o) => {
    if (!o) return '';
    const name = o.end === 'front' ? 'Front axle' : 'Rear axle';
    return `${axles[o.end] > 1 ? `${name} ${o.n}` : name}, ${o.side}`;
  });
}

// A table row's cells by column: make(column, value) for a scalar member, else null.
const cellsOf = (columns, obj, make) => Object.fromEntries(columns.map((c) => [c.key, isScalar(obj[c.key]) ? make(c, obj[c.key]) : null]));

const pick = (obj, key) => key.split('.').reduce((o, k) => (isObject(o) ? o[k] : undefined), obj);

// `names` in the order of `table`'s keys, names it lacks after them by name.
const inTableOrder = (names, table) =>
  [...names].sort((x, y) => rank(table, x) - rank(table, y) || (x < y ? -1 : x > y ? 1 : 0));

// Everything the vehicle page shows, from the load answer:
//   groups:     [{id, title, tab, fields}] of the scalar groups present, each
//               member at the dot path the answer's field_paths give it
//   gears:      {columns, rows: [{label, cells: {column: field|null}}]}
//   suspension: {type, columns, rows}
//   slots:      {columns, rows: [..., position]}
//   wheels:     [{name, model, fields, friction: {surfaces, columns, cells}}]
//   sound:      {current, default, options}
// Editable paths are those the answer's configExportMain / configExportWheels
// list, so the screen writes exactly where the service read. `hints` is the
// service's value_ranges answer ({ranges, choices} by path pattern).
export function vehicleFields(answer, { soundPrefixes = [], hints = {} } = {}) {
  const a = isObject(answer) ? answer : {};
  const h = isObject(hints) ? hints : {};
  const defaults = defaultsByPath(a.defaults);
  const exportMain = isObject(a.configExportMain) ? a.configExportMain : {};
  const tabLabel = (id) => TABS.find((t) => t.id === id)?.label ?? '';
  const main = (path, label, unit, value, tab) =>
    makeField({ path, label, unit, value, defaults, exported: Object.hasOwn(exportMain, path), hints: h, place: tabLabel(tab) });

  const paths = isObject(a.field_paths) ? a.field_paths : {};
  const groups = [];
  for (const id of inTableOrder(Object.keys(paths), GROUPS)) {
    if (!isObject(a[id]) || !isObject(paths[id])) continue;
    const texts = Object.hasOwn(GROUPS, id) ? GROUPS[id] : { title: labelFromKey(id), tab: 'equipment', fields: {} };
    const fields = [];
    for (const key of inTableOrder(Object.keys(paths[id]), texts.fields)) {
      const value = pick(a[id], key);
      if (!isScalar(value) || typeof paths[id][key] !== 'string') continue;
      const [label, unit] = Object.hasOwn(texts.fields, key) ? texts.fields[key] : [labelFromKey(key)];
      fields.push(main(paths[id][key], label, unit, value, texts.tab));
    }
    if (fields.length) groups.push({ id, title: texts.title, tab: texts.tab, fields });
  }

  const gears = {
    columns: GEAR_COLUMNS,
    rows: (Array.isArray(a.gears) ? a.gears : []).filter(isObject).map((gear, i) => ({
      label: `Gear ${i + 1}`,
      cells: cellsOf(GEAR_COLUMNS, gear, (c, value) => main(`${GB}gears.[${i}].${c.field}`, `${c.label}, gear ${i + 1}`, c.unit, value, 'gearbox')),
    })),
  };

  const s = isObject(a.suspension) ? a.suspension : {};
  const suspensionRow = (label, obj, base) => ({
    label,
    cells: cellsOf(SUSPENSION_COLUMNS, obj, (c, value) => main(`${base}.${c.key}`, `${c.label}, ${label.toLowerCase()}`, c.unit, value, 'suspension')),
  });
  const suspension = { type: s.type === 'axleCollection' ? 'axleCollection' : 'set', columns: SUSPENSION_COLUMNS, rows: [] };
  if (suspension.type === 'axleCollection') {
    (Array.isArray(s.axles) ? s.axles : []).filter(isObject).forEach((axle, i) => {
      suspension.rows.push(suspensionRow(`Axle ${i + 1}`, axle, `${RB}suspensionAxleCollection.[${i}]`));
    });
  } else {
    for (const [side, label] of [['front', 'Front'], ['rear', 'Rear']]) {
      if (isObject(s[side])) suspension.rows.push(suspensionRow(label, s[side], `${RB}suspensionSet.${side}`));
    }
  }

  const slotList = (Array.isArray(a.wheelSlots) ? a.wheelSlots : []).filter((slot) => isObject(slot) && Number.isInteger(slot.index));
  const positions = slotPositions(slotList);
  const slots = {
    columns: SLOT_COLUMNS,
    rows: slotList.map((slot, at) => ({
      label: `Slot ${slot.index + 1}`,
      index: slot.index,
      geomName: typeof slot.geomName === 'string' ? slot.geomName : '',
      position: positions[at],
      cells: cellsOf(SLOT_COLUMNS, slot, (c, value) => main(`${RB}wheelSlotWithDescs.[${slot.index}].${c.key}`,
        `${c.label}, ${positions[at] ? positions[at].toLowerCase() : `slot ${slot.index + 1}`}`, c.unit, value, 'wheels')),
    })),
  };

  const wheels = [];
  const exportWheels = isObject(a.configExportWheels) ? a.configExportWheels : {};
  const records = isObject(a.wheels) ? a.wheels : {};
  const wheelDefaults = isObject(a.defaults?.wheels) ? a.defaults.wheels : {};
  for (const [name, flat] of Object.entries(exportWheels)) {
    if (!isObject(flat)) continue;
    const defs = wheelDefaultsByPath(wheelDefaults[name]);
    const wheel = (path, label, unit, value) =>
      makeField({ wheel: name, path, label, unit, value, defaults: defs, exported: true, hints: h, place: `Wheel ${name}` });
    const fields = [];
    const friction = { surfaces: [], columns: [], cells: {} };
    let model = typeof records[name]?.nameTpl === 'string' ? records[name].nameTpl : '';
    let modelField = null; // set from the tire picker
    for (const [path, value] of Object.entries(flat)) {
      if (!isScalar(value)) continue;
      const info = wheelFieldInfo(path);
      if (info.kind === 'model') {
        if (typeof value === 'string') {
          model = value;
          modelField = wheel(path, 'Wheel model', '', value);
        }
      } else if (info.kind === 'friction') {
        if (!friction.surfaces.some((x) => x.key === info.surface)) friction.surfaces.push({ key: info.surface, label: info.surfaceLabel, rank: info.surfaceRank });
        if (!friction.columns.some((x) => x.key === info.field)) friction.columns.push({ key: info.field, label: info.label, rank: info.rank });
        friction.cells[`${info.surface}|${info.field}`] = wheel(path, `${info.label}, ${info.surfaceLabel.toLowerCase()}`, '', value);
      } else {
        fields.push({ rank: info.rank, field: wheel(path, info.label, info.unit, value) });
      }
    }
    const byRank = (x, y) => x.rank - y.rank;
    friction.surfaces.sort(byRank);
    friction.columns.sort(byRank);
    wheels.push({ name, model, modelField, hasRecord: isObject(records[name]), fields: fields.sort(byRank).map((x) => x.field), friction });
  }

  const current = typeof a.engineSoundPrefix === 'string' && a.engineSoundPrefix ? a.engineSoundPrefix : null;
  const defaultPrefix = typeof a.defaultSoundPrefix === 'string' ? a.defaultSoundPrefix : '';
  const options = [...new Set([...(Array.isArray(soundPrefixes) ? soundPrefixes : []), current, defaultPrefix].filter((p) => typeof p === 'string' && p !== ''))].sort();
  const sound = { current, default: defaultPrefix, options };

  return { groups, gears, suspension, slots, wheels, sound };
}

// The fields of a table ({columns, rows}), row by row.
export const tableFields = (table) => table.rows.flatMap((r) => table.columns.map((c) => r.cells[c.key]).filter(Boolean));

// The fields of a wheel's friction table, surface by surface.
export const frictionFields = (friction) =>
  friction.surfaces.flatMap((s) => friction.columns.map((c) => friction.cells[`${s.key}|${c.key}`]).filter(Boolean));

// Every field of vehicleFields' result, in the order the page shows them.
export function allFields(shown) {
  return [
    ...shown.groups.flatMap((g) => g.fields),
    ...[shown.gears, shown.suspension, shown.slots].flatMap(tableFields),
    ...shown.wheels.flatMap((w) => [...w.fields, ...frictionFields(w.friction), ...(w.modelField ? [w.modelField] : [])]),
  ];
}

// The field keys each tab shows: its groups and the tables that belong to it.
export function fieldsByTab(shown) {
  const keys = {};
  const add = (tab, fields) => (keys[tab] ??= []).push(...fields.map((f) => f.key));
  for (const g of shown.groups) add(g.tab, g.fields);
  add('gearbox', tableFields(shown.gears));
  add('suspension', tableFields(shown.suspension));
  add('wheels', tableFields(shown.slots));
  for (const w of shown.wheels) add('wheels', [...w.fields, ...frictionFields(w.friction), ...(w.modelField ? [w.modelField] : [])]);
  return keys;
}

// ---------------------------------------------------------------- the edits

// The edits of a loaded vehicle (see Edits): every shown value by field key and
// the engine sound set ('' when the file names none), against the values as
// loaded. Typed text is read with parseInput and a changed number is checked
// with judgeValue: text that is not valid, or a number the game cannot take,
// marks its key invalid with the reason and keeps the key's last valid
// value; an unusual number is kept with a warning.
export class VehicleEdits extends Edits {
  constructor(shown) {
    const fields = allFields(shown);
    super({ values: Object.fromEntries(fields.map((f) => [f.key, f.value])), sound: shown.sound.current ?? '' });
    this.shown = shown;
    this.fields = new Map(fields.map((f) => [f.key, f]));
    this.errors = new Map();
  }

  value(key) {
    return this.state.values[key];
  }

  // Reads what was typed into `key` (a boolean for a switch, a code for a
  // choice); returns {ok, value} or {ok: false, error}.
  input(key, raw) {
    const field = this.fields.get(key);
    const parsed = parseInput(field.kind, raw, { allowEmpty: field.allowEmpty });
    // The value as loaded is never refused: it is only sent when it changes.
    const error = !parsed.ok
      ? parsed.error
      : sameValue(parsed.value, this.baseline.values[key]) ? null : judgeValue(field, parsed.value).error ?? null;
    this.setValid(key, error === null);
    if (error !== null) {
      this.errors.set(key, error);
      return { ok: false, error };
    }
    this.state.values[key] = parsed.value;
    this.errors.delete(key);
    return parsed;
  }

  // Why the text of `key` is refused, or null.
  error(key) {
    return this.errors.get(key) ?? null;
  }

  // Why the valid value of `key` looks wrong, or null: far outside what the
  // game's vehicles use, or (a value as loaded) one the game cannot take.
  warning(key) {
    if (!this.isValid(key)) return null;
    const judged = judgeValue(this.fields.get(key), this.state.values[key]);
    if (judged.error) return `This vehicle’s file holds a value the game cannot take (${judged.error.toLowerCase()})`;
    return judged.warning ?? null;
  }

  // How many changed values carry a warning.
  warningCount() {
    return [...this.fields.keys()].filter((k) => this.isEdited(k) && this.warning(k) !== null).length;
  }

  // A valid value other than the loaded one.
  isEdited(key) {
    return this.isValid(key) && !sameValue(this.state.values[key], this.baseline.values[key]);
  }

  // How the value compares with its default; while the text is not valid, the
  // loaded value is compared.
  status(key) {
    const value = this.isValid(key) ? this.state.values[key] : this.baseline.values[key];
    return compareWithDefault(value, this.fields.get(key).default);
  }

  // How many of the values the service counts (those it exports) differ from
  // their defaults as edited now; the vehicle list counts them the same way.
  differingCount() {
    return [...this.fields.values()].filter((f) => f.exported && this.status(f.key) === 'differs').length;
  }

  setSound(prefix) {
    this.state.sound = prefix;
  }

  soundEdited() {
    return this.state.sound !== this.baseline.sound;
  }

  // Whether any of `keys` is edited or invalid.
  anyEdited(keys) {
    return keys.some((k) => this.isEdited(k));
  }

  anyInvalid(keys) {
    return keys.some((k) => !this.isValid(k));
  }

  // The body that saveVehicle sends.
  request(doBackup) {
    const edits = [...this.fields.values()].map((f) => ({ wheel: f.wheel, path: f.path, original: this.baseline.values[f.key], value: this.state.values[f.key] }));
    return buildSaveRequest(edits, { doBackup, soundPrefix: this.state.sound, loadedSoundPrefix: this.shown.sound.current });
  }

  changeCount() {
    return countChanges(this.request(true));
  }

  // What a save of these edits changes, as the change table shows it:
  // [{field, from, to, group}] in page order, the sound set last.
  changeRows() {
    const request = this.request(true);
    const sent = (f) => (f.wheel === null ? Object.hasOwn(request.changes, f.path) : Object.hasOwn(request.wheelChanges[f.wheel] ?? {}, f.path));
    const rows = [...this.fields.values()].filter(sent).map((f) => ({
      field: f.label,
      from: shownValue(f, this.baseline.values[f.key]),
      to: shownValue(f, this.state.values[f.key]),
      group: f.place,
    }));
    if (request.soundPrefix) {
      rows.push({ field: 'Engine sound set', from: this.baseline.sound || 'none', to: request.soundPrefix, group: TABS[0].label });
    }
    return rows;
  }

  isDirty() {
    return this.invalidCount() > 0 || this.changeCount() > 0;
  }
}

// A value of `field` as a sentence shows it: numbers with their unit, a code
// by its label with the code after it, nothing as "none".
export function shownValue(field, value) {
  if (value === null || value === undefined) return 'none';
  if (typeof value === 'number') return field.unit && field.unit !== 'times' ? `${formatValue(value)} ${field.unit}` : formatValue(value);
  const choice = field.choices?.find((c) => c.value === value);
  if (choice && choice.label !== value) return `${choice.label} (${value})`;
  return formatValue(value);
}

// ---------------------------------------------------------------- the save request

// The body of a vehicle's save. `edits` are [{wheel, path, original, value}]
// (wheel null for the main file) in the order the page shows them; only values
// that differ from the loaded ones are sent, main-file values under "changes"
// and wheel values under "wheelChanges" by wheel short name. The sound set is
// sent only when another one was chosen.
export function buildSaveRequest(edits, { doBackup = true, soundPrefix = null, loadedSoundPrefix = null } = {}) {
  const changes = {};
  const wheelChanges = {};
  for (const e of edits) {
    if (sameValue(e.value, e.original) || e.value === null || e.value === undefined) continue;
    if (e.wheel === null || e.wheel === undefined) {
      changes[e.path] = e.value;
    } else {
      wheelChanges[e.wheel] ??= {};
      wheelChanges[e.wheel][e.path] = e.value;
    }
  }
  const request = { changes, wheelChanges, do_backup: !!doBackup };
  if (typeof soundPrefix === 'string' && soundPrefix !== '' && soundPrefix !== loadedSoundPrefix) request.soundPrefix = soundPrefix;
  return request;
}

// How many values a request changes (the sound set counts as one).
export function countChanges(request) {
  let n = Object.keys(request.changes ?? {}).length + (request.soundPrefix ? 1 : 0);
  for (const paths of Object.values(request.wheelChanges ?? {})) n += Object.keys(paths).length;
  return n;
}
