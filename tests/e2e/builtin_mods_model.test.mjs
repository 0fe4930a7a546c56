// Unit tests of the Built-in mods screen's data rules, run by node.

import test from 'node:test';
import assert from 'node:assert/strict';

import {
  applyPreset,
  cardState,
  changedKeys,
  createModModel,
  discardEdits,
  formatSize,
  formatValue,
  groupByCategory,
  invalidKeys,
  isDirty,
  matchingPreset,
  problemOf,
  refreshModel,
  requestProperties,
  setValue,
  stepDecimals,
  valuesInForce,
} from '../../resources/assets/js/views/builtin_mods/model.js';

const slider = (key, extra = {}) => ({ key, label: key, type: 'slider', min: 10, max: 200, step: 10, default: 50, unit: '%', ...extra });
const depot = (extra = {}) => ({
  id: 'depot_prices',
  name: 'Depot Prices',
  category: 'Economy',
  properties: [slider('price_multiplier')],
  installed: false,
  available: true,
  has_patcher: true,
  saved_properties: {},
  active_conflicts: [],
  ...extra,
});
const camera = () => ({
  id: 'tps_camera',
  name: 'Third-Person Camera Zoom',
  category: 'Gameplay',
  has_patcher: true,
  installed: false,
  saved_properties: {},
  active_conflicts: [],
  properties: [
    { type: 'preset_buttons', label: 'Presets', presets: [
      { name: 'Vanilla', values: { near: 9, delay: 2.5 } },
      { name: 'Far', values: { near: 6, delay: 1.0, unknown: 3 } },
    ] },
    slider('near', { min: 2, max: 40, step: 1, default: 9, unit: 'm' }),
    slider('delay', { min: 0.1, max: 10, step: 0.1, default: 2.5, unit: 's' }),
    { key: 'shake', label: 'Disable shake', type: 'toggle', default: false },
  ],
});

test('mods are grouped by the four categories in their order, then any other, each in list order', () => {
  const mods = [
    { id: 'p1', category: 'Particles' },
    { id: 'e1', category: 'Economy' },
    { id: 'x1', category: 'Extra' },
    { id: 'g1', category: 'Gameplay' },
    { id: 'e2', category: 'Economy' },
    { id: 'n1' },
  ];
  assert.deepEqual(groupByCategory(mods).map((g) => [g.category, g.mods.map((m) => m.id)]), [
    ['Economy', ['e1', 'e2']],
    ['Gameplay', ['g1']],
    ['Particles', ['p1']],
    ['Extra', ['x1']],
    ['Other', ['n1']],
  ]);
});

test('an enabled mod shows its saved values over the defaults; a disabled one the defaults', () => {
  assert.deepEqual(valuesInForce(depot()), { price_multiplier: 50 });
  assert.deepEqual(valuesInForce(depot({ installed: true, saved_properties: { price_multiplier: 150 } })), { price_multiplier: 150 });
  assert.deepEqual(valuesInForce(depot({ installed: false, saved_properties: { price_multiplier: 150 } })), { price_multiplier: 50 });
  // The preset buttons carry no value.
  assert.deepEqual(valuesInForce(camera()), { near: 9, delay: 2.5, shake: false });
});

test('edits make a card dirty until they match the values in force; the request holds every value', () => {
  const model = createModModel(depot({ installed: true, saved_properties: { price_multiplier: 150 } }));
  assert.equal(isDirty(model), false);
  setValue(model, 'price_multiplier', '70');
  assert.deepEqual(changedKeys(model), ['price_multiplier']);
  assert.deepEqual(requestProperties(model), { price_multiplier: 70 });
  setValue(model, 'price_multiplier', '150');
  assert.equal(isDirty(model), false);
  setValue(model, 'nope', '1');
  assert.deepEqual(requestProperties(model), { price_multiplier: 150 });

  const cam = createModModel(camera());
  setValue(cam, 'shake', true);
  setValue(cam, 'delay', '1,5');
  assert.deepEqual(requestProperties(cam), { near: 9, delay: 1.5, shake: true });
});

test('a preset fills the sliders it names and is shown as chosen while every value matches', () => {
  const model = createModModel(camera());
  assert.equal(matchingPreset(model)?.name, 'Vanilla');
  applyPreset(model, camera().properties[0].presets[1]);
  assert.deepEqual(model.values, { near: 6, delay: 1.0, shake: false });
  assert.equal(matchingPreset(model)?.name, undefined);  // "unknown" is not a value of the mod
  setValue(model, 'near', '9');
  setValue(model, 'delay', '2.5');
  assert.equal(matchingPreset(model)?.name, 'Vanilla');
});

test('typed numbers outside their range or not numbers at all keep the mod from being sent', () => {
  const mod = depot({ properties: [{ key: 'buy_price', label: 'Buy Price', type: 'number', min: 1, max: 100000, step: 500, default: 1000, unit: '$' }] });
  const model = createModModel(mod);
  const cases = [
    ['0', 'At least $1'], ['1', ''], ['100000', ''], ['100,000', ''], ['100 000', ''], ['$2,500', ''],
    ['100001', 'At most $100,000'], ['', 'Enter a whole number'], ['abc', 'Enter a whole number'],
    ['2.5', 'Enter a whole number'], [' 2500 ', ''],
  ];
  for (const [typed, problem] of cases) {
    setValue(model, 'buy_price', typed);
    assert.equal(problemOf(model, 'buy_price'), problem, `"${typed}"`);
    assert.equal(invalidKeys(model).length > 0, problem !== '', `"${typed}"`);
    assert.equal(cardState(model, { pakFound: true }).canEnable, problem === '', `"${typed}"`);
  }
  setValue(model, 'buy_price', '1,500');
  assert.deepEqual(requestProperties(model), { buy_price: 1500 });
  setValue(model, 'buy_price', 'x');
  discardEdits(model);
  assert.equal(problemOf(model, 'buy_price'), '');
  assert.deepEqual(requestProperties(model), { buy_price: 1000 });
});

test('what a card offers follows the pak, the patcher, conflicts, enabled state, edits and the busy state', () => {
  const cases = [
    [depot(), { pakFound: true }, 'off', { canEnable: true, canApply: false, canDisable: false }],
    [depot(), { pakFound: false }, 'no-pak', { canEnable: false }],
    [depot({ has_patcher: false }), { pakFound: true }, 'unsupported', { canEnable: false }],
    [depot({ active_conflicts: ['Sell Rusty Trucks'] }), { pakFound: true }, 'blocked', { canEnable: false }],
    [depot(), { pakFound: true, busy: true }, 'off', { canEnable: false }],
    [depot({ installed: true }), { pakFound: true }, 'enabled', { canEnable: false, canApply: false, canDisable: true }],
    [depot({ installed: true }), { pakFound: true, busy: true }, 'enabled', { canDisable: false }],
  ];
  for (const [mod, ctx, state, offers] of cases) {
    const s = cardState(createModModel(mod), ctx);
    assert.equal(s.state, state, JSON.stringify(ctx));
    for (const [k, v] of Object.entries(offers)) assert.equal(s[k], v, `${state} ${k}`);
  }
  const blocked = cardState(createModModel(depot({ active_conflicts: ['Sell Rusty Trucks'] })), { pakFound: true });
  assert.equal(blocked.reason, 'Blocked by Sell Rusty Trucks: disable it first');

  const model = createModModel(depot({ installed: true }));
  setValue(model, 'price_multiplier', '150');
  assert.equal(cardState(model, { pakFound: true }).canApply, true);
  assert.equal(cardState(model, { pakFound: true, busy: true }).canApply, false);
});

test('a refresh keeps edits the service did not take, unless asked to follow it', () => {
  const model = createModModel(depot({ installed: true, saved_properties: { price_multiplier: 50 } }));
  setValue(model, 'price_multiplier', '120');
  refreshModel(model, depot({ installed: true, saved_properties: { price_multiplier: 60 } }), { keepEdits: true });
  assert.deepEqual(model.inForce, { price_multiplier: 60 });
  assert.deepEqual(model.values, { price_multiplier: 120 });
  refreshModel(model, depot({ installed: true, saved_properties: { price_multiplier: 120 } }));
  assert.deepEqual(model.values, { price_multiplier: 120 });
  assert.equal(isDirty(model), false);
  refreshModel(model, depot());
  assert.deepEqual(model.values, { price_multiplier: 50 });
});

test('values read with their unit and zero label, decimals as the step has them', () => {
  const cases = [
    [slider('p'), 50, '50%'],
    [slider('p', { zero_label: 'Free', min: 0 }), 0, 'Free'],
    [slider('p', { zero_label: 'Free', min: 0 }), 10, '10%'],
    [slider('d', { unit: 'm', step: 0.5, default: 1.5 }), 2, '2 m'],
    [slider('d', { unit: 's', step: 0.1, default: 2.5 }), 0.30000000000000004, '0.3 s'],
    [slider('d', { unit: 'm', step: 0.05, default: 0.15 }), 0.15, '0.15 m'],
    [slider('t', { unit: '', step: 1000, default: 100000 }), 3000000, '3,000,000'],
    [{ type: 'number', unit: '$', step: 500, default: 1000 }, 1000, '$1,000'],
    [slider('a', { unit: 'deg', step: 5, default: -15 }), -15, '-15 deg'],
    [{ type: 'toggle' }, true, 'On'],
  ];
  for (const [prop, value, want] of cases) assert.equal(formatValue(prop, value), want);
  assert.deepEqual([0.05, 0.1, 10, 1e-7, 2.5].map(stepDecimals), [2, 1, 0, 7, 1]);
  assert.deepEqual([0.0, 5.7, 2048].map(formatSize), ['0 KB', '5.7 KB', '2 MB']);
});
