// Node unit tests of the vehicle backups' data rules: filters, change-log rows,
// the reset preview and the tire picker's order.

import test from 'node:test';
import assert from 'node:assert/strict';

import { backupVehicles, changeRows, filterBackups, pathLabel, pickerTires, resetPreview } from '../../resources/assets/js/views/vehicles/backups_model.js';
import { vehicleFields } from '../../resources/assets/js/views/vehicles/model.js';

const TORQUE = 'properties.prop_truck_rb.engine.params.torque';
const COM = 'properties.prop_truck_rb.centerOfMassOffset.y';

test('backups filter by kind and vehicle, and name their vehicles with counts', () => {
  const list = [
    { name: 'a1', vehicle: 'a', kind: 'auto' },
    { name: 'b1', vehicle: 'b', kind: 'prereset' },
    { name: 'a2', vehicle: 'a', kind: 'config_apply' },
    null,
  ];
  assert.deepEqual(filterBackups(list).map((b) => b.name), ['a1', 'b1', 'a2']);
  assert.deepEqual(filterBackups(list, { kinds: new Set(['auto', 'config_apply']) }).map((b) => b.name), ['a1', 'a2']);
  assert.deepEqual(filterBackups(list, { kinds: new Set(['auto']), vehicle: 'b' }), []);
  assert.deepEqual(backupVehicles(list), [{ vehicle: 'a', count: 2 }, { vehicle: 'b', count: 1 }]);
});

test('a change log becomes rows of main, wheel and sound changes', () => {
  const rows = changeRows({
    changes: { [TORQUE]: { old: 250, new: 100 }, [COM]: { old: null, new: 0.2 } },
    wheelChanges: { front: { 'properties.prop_truck_wheel.radius': { old: 0.9, new: 0.6 } } },
    soundChange: { old: 'v8', new: 'stock' },
  });
  assert.deepEqual(rows.map((r) => [r.scope, r.label, r.old, r.new]), [
    ['main', 'Engine › Torque', '250', '100'],
    ['main', 'Center of mass offset › Y', 'none', '0.2'],
    ['wheel front', 'Radius', '0.9', '0.6'],
    ['sound', 'Engine sound set', 'v8', 'stock'],
  ]);
  assert.equal(pathLabel('properties.prop_truck_rb.gearbox.params.gears.[2].gearRatio'), 'Gearbox › Gears › #3 › Gear ratio');
  assert.deepEqual(changeRows(null), []);
});

test('the reset preview lists differing values with a default, the centre of mass going, and the sound set', () => {
  const answer = {
    engine: { torque: 250 },
    center_of_mass: { y: 0.4 },
    field_paths: { engine: { torque: TORQUE }, center_of_mass: { y: COM } },
    configExportMain: { [TORQUE]: 250, [COM]: 0.4 },
    defaults: { engine: { [TORQUE]: 100 }, center_of_mass: { [COM]: null } },
    engineSoundPrefix: 'v8',
    defaultSoundPrefix: 'stock',
  };
  const rows = resetPreview(vehicleFields(answer));
  assert.deepEqual(rows.map((r) => [r.old, r.new]), [['250', '100'], ['0.4', 'none'], ['v8', 'stock']]);
  answer.engine.torque = 100;
  answer.configExportMain[TORQUE] = 100;
  answer.center_of_mass.y = null;
  answer.configExportMain[COM] = null;
  answer.engineSoundPrefix = 'stock';
  assert.deepEqual(resetPreview(vehicleFields(answer)), []);
});

test('the picker puts the vehicle’s own tires first with their positions', () => {
  const tires = pickerTires({
    tires: [
      { file: 'a.png', pos: null, display: 'A' },
      { file: 'b.png', pos: 'front', display: 'B' },
      { file: 'c.png', pos: 'back', display: 'C' },
    ],
    vehicle_defaults: { 'c.png': 'back', 'a.png': null },
  });
  assert.deepEqual(tires.map((t) => [t.file, t.own, t.posLabel]), [['a.png', true, 'Any position'], ['c.png', true, 'Rear'], ['b.png', false, 'Front']]);
});
