// The data rules of the Built-in mods screen, free of the DOM (node tests them):
// the mods grouped by category, the values a card shows and sends, whether they
// differ from what is in force, presets, how a value reads with its unit, and
// what each card offers (Enable, Apply changes, Disable) and why not.

import { parseNumber } from '../../numbers.js';

export const CATEGORY_ORDER = ['Economy', 'Gameplay', 'Environment', 'Particles'];

// The mods by category: the known categories in their order, then any other in
// the order it first appears; each group keeps the catalogue order.
export function groupByCategory(mods) {
  const groups = new Map(CATEGORY_ORDER.map((c) => [c, []]));
  for (const mod of mods) {
    const category = typeof mod?.category === 'string' && mod.category ? mod.category : 'Other';
    if (!groups.has(category)) groups.set(category, []);
    groups.get(category).push(mod);
  }
  return [...groups].filter(([, list]) => list.length > 0).map(([category, list]) => ({ category, mods: list }));
}

// The properties that carry a value (every type but the preset buttons).
export function valueProperties(mod) {
  return (Array.isArray(mod?.properties) ? mod.properties : []).filter((p) => p && p.type !== 'preset_buttons' && typeof p.key === 'string');
}

export function presetsOf(mod) {
  const buttons = (Array.isArray(mod?.properties) ? mod.properties : []).find((p) => p?.type === 'preset_buttons');
  return Array.isArray(buttons?.presets) ? buttons.presets : [];
}

// The values in force: an enabled mod's saved values over the defaults, else
// the defaults.
export function valuesInForce(mod) {
  const saved = mod?.installed && mod.saved_properties && typeof mod.saved_properties === 'object' ? mod.saved_properties : {};
  const out = {};
  for (const p of valueProperties(mod)) out[p.key] = p.key in saved ? saved[p.key] : p.default;
  return out;
}

// One card's state: the mod as the service listed it, the values in force and
// the values shown (which the user edits).
export function createModModel(mod) {
  const inForce = valuesInForce(mod);
  return { mod, inForce, values: { ...inForce } };
}

// After the list was read again: the new record and values in force; the
// shown values follow unless the user has edits the service did not take
// (`keepEdits`), which stay.
export function refreshModel(model, mod, { keepEdits = false } = {}) {
  const kept = keepEdits && isDirty(model) ? model.values : null;
  model.mod = mod;
  model.inForce = valuesInForce(mod);
  model.values = { ...model.inForce };
  if (!kept) model.typingErrors = {};
  if (kept) {
    for (const p of valueProperties(mod)) if (p.key in kept) model.values[p.key] = kept[p.key];
  }
  return model;
}

function sameValue(a, b) {
  return typeof a === 'number' && typeof b === 'number' ? a === b || (Number.isNaN(a) && Number.isNaN(b)) : a === b;
}

export function changedKeys(model) {
  return valueProperties(model.mod).filter((p) => !sameValue(model.values[p.key], model.inForce[p.key])).map((p) => p.key);
}

export function isDirty(model) {
  return changedKeys(model).length > 0;
}

// Whether a property takes whole numbers only (every number field of the
// catalogue does: prices and costs).
export function isWhole(prop) {
  return Number.isInteger(prop.default) && Number.isInteger(prop.step);
}

// Sets a value from what a control gives: a boolean for a toggle, a slider's
// number, or a typed text read as every screen reads numbers ("1,500", "1 500");
// a text that is no number is kept as NaN with the reason why.
export function setValue(model, key, raw) {
  const prop = valueProperties(model.mod).find((p) => p.key === key);
  if (!prop) return;
  model.typingErrors ??= {};
  delete model.typingErrors[key];
  if (prop.type === 'toggle') {
    model.values[key] = raw === true;
    return;
  }
  if (typeof raw === 'number') {
    model.values[key] = raw;
    return;
  }
  const parsed = parseNumber(raw, { whole: prop.type === 'number' && isWhole(prop) });
  model.values[key] = parsed.ok ? parsed.value : NaN;
  if (!parsed.ok) model.typingErrors[key] = parsed.error;
}

// A preset sets the values it names, for the properties the mod has.
export function applyPreset(model, preset) {
  const values = preset?.values && typeof preset.values === 'object' ? preset.values : {};
  for (const p of valueProperties(model.mod)) {
    if (p.key in values && typeof values[p.key] === 'number') setValue(model, p.key, values[p.key]);
  }
}

// Back to the values in force.
export function discardEdits(model) {
  model.values = { ...model.inForce };
  model.typingErrors = {};
}

// The preset whose every value equals the shown one, or null.
export function matchingPreset(model) {
  return presetsOf(model.mod).find((preset) => Object.entries(preset.values ?? {}).every(([k, v]) => sameValue(model.values[k], v))) ?? null;
}

// Why a value cannot be sent, or '' when it can. Sliders give only values in
// their range; a typed number must be a number within min and max.
export function valueProblem(prop, value) {
  if (prop.type === 'toggle') return '';
  if (typeof value !== 'number' || !Number.isFinite(value)) return 'Enter a number';
  if (typeof prop.min === 'number' && value < prop.min) return `At least ${withUnit(prop, prop.min)}`;
  if (typeof prop.max === 'number' && value > prop.max) return `At most ${withUnit(prop, prop.max)}`;
  return '';
}

// The reason shown beside a property's field, or ''.
export function problemOf(model, key) {
  const prop = valueProperties(model.mod).find((p) => p.key === key);
  if (!prop) return '';
  return model.typingErrors?.[key] ?? valueProblem(prop, model.values[key]);
}

export function invalidKeys(model) {
  return valueProperties(model.mod).filter((p) => problemOf(model, p.key) !== '').map((p) => p.key);
}

// The properties as the service takes them, keys in catalogue order.
export function requestProperties(model) {
  const out = {};
  for (const p of valueProperties(model.mod)) out[p.key] = model.values[p.key];
  return out;
}

// Digits after the point that the step needs (0.05 -> 2, 10 -> 0).
export function stepDecimals(step) {
  if (typeof step !== 'number' || !Number.isFinite(step)) return 0;
  const text = String(step);
  const e = text.match(/e-(\d+)$/);
  if (e) return Number(e[1]);
  const dot = text.indexOf('.');
  return dot < 0 ? 0 : text.length - dot - 1;
}

// A number as a slider or field shows it: as many decimals as the step has
// (so 0.30000000000000004 reads 0.3), thousands grouped.
export function formatNumber(value, prop) {
  if (typeof value !== 'number' || !Number.isFinite(value)) return '—';
  const decimals = Math.max(stepDecimals(prop?.step), stepDecimals(prop?.default));
  return value.toLocaleString('en-US', { minimumFractionDigits: 0, maximumFractionDigits: Math.min(decimals, 6), useGrouping: true });
}

// The value with its unit ("50%", "60 m", "$1,000"), or the zero label at 0.
export function formatValue(prop, value) {
  if (prop.type === 'toggle') return value ? 'On' : 'Off';
  if (value === 0 && typeof prop.zero_label === 'string' && prop.zero_label) return prop.zero_label;
  return withUnit(prop, value);
}

function withUnit(prop, value) {
  const n = formatNumber(value, prop);
  const unit = typeof prop.unit === 'string' ? prop.unit : '';
  if (!unit) return n;
  if (unit === '$') return `$${n}`;
  if (unit === '%') return `${n}%`;
  return `${n} ${unit}`;
}

// What the card offers. state: 'enabled' | 'blocked' | 'unsupported' |
// 'no-pak' | 'off'; reason: why Enable is not offered.
export function cardState(model, { pakFound, busy = false } = {}) {
  const mod = model.mod;
  const conflicts = Array.isArray(mod.active_conflicts) ? mod.active_conflicts.map(String) : [];
  const invalid = invalidKeys(model).length > 0;
  const dirty = isDirty(model);
  let state = 'off';
  let reason = '';
  if (mod.installed) state = 'enabled';
  else if (!pakFound) {
    state = 'no-pak';
    reason = 'Set the game pak on the overview first';
  } else if (mod.has_patcher === false) {
    state = 'unsupported';
    reason = 'This build cannot apply this mod yet';
  } else if (conflicts.length > 0) {
    state = 'blocked';
    reason = `Blocked by ${conflicts.join(' and ')}: disable ${conflicts.length === 1 ? 'it' : 'them'} first`;
  }
  return {
    state,
    reason,
    conflicts,
    dirty,
    invalid,
    canEnable: state === 'off' && !invalid && !busy,
    canApply: state === 'enabled' && dirty && !invalid && !busy && pakFound,
    canDisable: state === 'enabled' && !busy && pakFound,
    canDiscard: dirty && !busy,
  };
}

// A backup's size as the list shows it.
export function formatSize(kb) {
  if (typeof kb !== 'number' || !Number.isFinite(kb)) return '—';
  if (kb >= 1024) return `${(kb / 1024).toLocaleString('en-US', { maximumFractionDigits: 1 })} MB`;
  return `${kb.toLocaleString('en-US', { maximumFractionDigits: 1 })} KB`;
}

export function countText(n, one, many) {
  return `${n} ${n === 1 ? one : many}`;
}
