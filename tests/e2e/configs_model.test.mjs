// Unit tests of the Configs & snapshots screen's data rules, run by node.

import test from 'node:test';
import assert from 'node:assert/strict';

import {
  autosaveHasEdits,
  autosaveLine,
  configValueCount,
  formatCreated,
  formatPreviewValue,
  previewGroups,
  snapshotCounts,
  snapshotNote,
  targetOptions,
  unsafeValues,
} from '../../resources/assets/js/views/configs/model.js';

const row = (path, will_change, type = 'main', wheel = null) => ({ path, will_change, type, wheel, label: path, default_value: 1, config_value: 2 });

test('preview rows are grouped as main, each wheel in the service order, sound; only changes by default', () => {
  const rows = [
    row('a', true),
    row('b', false),
    row('w1', false, 'wheel', 'front'),
    row('w2', true, 'wheel', 'rear'),
    row('w3', true, 'wheel', 'front'),
    row('__sound__', false, 'sound'),
    null,
  ];
  const changes = previewGroups(rows);
  assert.deepEqual(changes.groups.map((g) => [g.title, g.rows.map((r) => r.path)]), [
    ['Vehicle values', ['a']],
    ['Wheel front', ['w3']],
    ['Wheel rear', ['w2']],
  ]);
  assert.deepEqual([changes.total, changes.changing], [6, 3]);
  const all = previewGroups(rows, { onlyChanges: false });
  assert.deepEqual(all.groups.map((g) => [g.key, g.rows.length]), [['main', 2], ['wheel:front', 2], ['wheel:rear', 1], ['sound', 1]]);
  assert.deepEqual(previewGroups(undefined), { groups: [], total: 0, changing: 0 });
});

test('values, dates and the autosave line read as the player sees them', () => {
  assert.deepEqual([null, true, false, '', 'DLT', 1.5, 0, 225777, [1]].map(formatPreviewValue), ['not set', 'On', 'Off', '""', 'DLT', '1.5', '0', '225,777', '[1]']);
  assert.equal(formatCreated('2025-03-01T14:05:09'), '2025-03-01 14:05:09');
  assert.equal(formatCreated('yesterday'), 'yesterday');
  assert.equal(formatCreated(undefined), '');
  assert.equal(autosaveLine({ exists: true, created: '2025-03-01T14:05:09', vehicle_count: 1, total_changes: 12 }), 'Last autosave: 2025-03-01 14:05:09, 1 vehicle, 12 changes');
  assert.equal(autosaveLine({ exists: true, created: '', vehicle_count: 0, total_changes: 0 }), 'Last autosave: an unknown time, 0 vehicles, 0 changes');
  assert.match(autosaveLine({ exists: false }), /^No autosave yet/);
  assert.equal(autosaveHasEdits({ exists: true, vehicle_count: 2 }), true);
  assert.equal(autosaveHasEdits({ exists: true, vehicle_count: 0 }), false);
  assert.equal(autosaveHasEdits(null), false);
  assert.deepEqual(['__autosave__', 'mud', null].map(snapshotNote), ['Autosave', 'mud', '']);
});

test('strings the service refuses are found where they are written, and only there', () => {
  const config = {
    changes: { 'a.b': 'ok', 'a.q': 'say "hi"', 'a.__type': '"', 'x.y__type': '\\', 'a.n': null, 'a.l': ['"'] },
    wheelChanges: { front: { 'w.s': 'a\\b', 'w.t': 'line\nbreak' }, rear: 'nope' },
    soundPrefix: 'v8\r',
  };
  assert.deepEqual(unsafeValues(config), [
    { path: 'a.q', wheel: null },
    { path: 'w.s', wheel: 'front' },
    { path: 'w.t', wheel: 'front' },
    { path: 'soundPrefix', wheel: null },
  ]);
  assert.deepEqual(unsafeValues({ changes: { 'a.b': 'fine' }, soundPrefix: 'v8' }), []);
  assert.deepEqual(unsafeValues(null), []);
});

test('counts of configurations and snapshots match the service’s', () => {
  assert.equal(configValueCount({ changes: { a: 1, b: null, c: [1] }, wheelChanges: { f: { x: 1, y: 2, z: 's' }, r: 5 }, soundPrefix: 'v8' }), 6);
  assert.equal(configValueCount({ soundPrefix: '' }), 0);
  assert.deepEqual(snapshotCounts({ vehicles: { a: { changes: { x: 1, y: 2 }, wheelChanges: { f: { z: 3 }, g: 4 }, soundPrefix: 's' }, b: { soundPrefix: 't' }, c: 5 } }), { vehicles: 3, changes: 3 });
  assert.deepEqual(snapshotCounts({}), { vehicles: 0, changes: 0 });
});

test('targets list the vehicles by name with the file’s own vehicle first', () => {
  const vehicles = [{ id: 'c', name: 'Charlie' }, { id: 'a', name: 'alpha' }, { id: 'b', name: 'Bravo' }, { id: 'x', name: 'x' }, 'junk'];
  assert.deepEqual(targetOptions(vehicles, 'b').map((o) => o.value), ['b', 'a', 'c', 'x']);
  assert.deepEqual(targetOptions(vehicles, 'zz').map((o) => o.label), ['alpha (a)', 'Bravo (b)', 'Charlie (c)', 'x']);
});
