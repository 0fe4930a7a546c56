// Unit tests of the Vehicles screen's data rules, run by node.

import test from 'node:test';
import assert from 'node:assert/strict';

import {
  allFields,
  buildSaveRequest,
  VehicleEdits,
  countChanges,
  defaultsByPath,
  fieldsByTab,
  groupVehicles,
  parseInput,
  slotPositions,
  storedForm,
  vehicleFields,
  vehicleMarks,
  wheelDefaultsByPath,
} from '../../resources/assets/js/views/vehicles/model.js';
import { codeLabel, hardLimit } from '../../resources/assets/js/views/vehicles/labels.js';
import { judgeValue, usualRange } from '../../resources/assets/js/views/vehicles/value_rules.js';

const RB = 'properties.prop_truck_rb.';
const GB = `${RB}gearbox.params.`;
const TORQUE = `${RB}engine.params.torque`;
const COM = `${RB}centerOfMassOffset.y`;
const FRICTION = 'properties.prop_truck_friction_updater.frictionMaterialsList';

test('the list groups vehicles by category in list order, by name inside, and filters by every search word', () => {
  const vehicles = [
    { id: 'zz_loader', name: 'Loader', category: 'Special Equipment' },
    { id: 'b_scout', name: 'Bravo', category: 'Scouts' },
    { id: 'a_scout', name: 'alpha', category: 'Scouts' },
    { id: 'odd_one', name: 'Odd', category: '' },
    { id: 'ws_6900', name: 'Western 6900', category: 'Cargo' },
    { id: 'big_crane', name: 'Big Crane', category: 'Cranes' },
    { id: 'other_1', name: 'Other one', category: 'Other' },
    { id: 'aa_mod', name: 'Aardvark', category: 'Modded' },
  ];
  const shape = (groups) => groups.map((g) => [g.category, g.vehicles.map((v) => v.id)]);
  assert.deepEqual(shape(groupVehicles(vehicles)), [
    ['Scouts', ['a_scout', 'b_scout']],
    ['Cargo', ['ws_6900']],
    ['Cranes', ['big_crane']],
    ['Modded', ['aa_mod']],
    ['Special Equipment', ['zz_loader']],
    ['Other', ['odd_one', 'other_1']],
  ]);

  const cases = [
    ['SCOUT', [['Scouts', ['a_scout', 'b_scout']]]],
    ['western 69', [['Cargo', ['ws_6900']]]],
    ['crane big', [['Cranes', ['big_crane']]]],
    ['crane western', []],
    ['  ', shape(groupVehicles(vehicles))],
  ];
  for (const [query, expected] of cases) assert.deepEqual(shape(groupVehicles(vehicles, query)), expected, `query ${JSON.stringify(query)}`);
  assert.deepEqual(groupVehicles(null), []);
});

test('a vehicle is marked edited with its count, found by the scan only when defaults came with the editor, and warned about when the game catalogue does not know it', () => {
  const cases = [
    [{ isNew: false, known: true }, {}, []],
    [{ isNew: true, known: true }, { bundledCount: 40 }, ['Found by scan']],
    // No defaults came with the editor: every vehicle is "new", so none is marked.
    [{ isNew: true, known: true }, { bundledCount: 0 }, []],
    [{ isNew: false, known: false }, {}, ['Not in catalogue']],
    [{ isNew: true, known: false }, { edited: 3, bundledCount: 1 }, ['Edited · 3', 'Found by scan', 'Not in catalogue']],
    [{ isNew: false, known: true }, { edited: 1 }, ['Edited · 1']],
    [{}, {}, []],
    [null, { edited: 0 }, []],
  ];
  for (const [vehicle, facts, marks] of cases) assert.deepEqual(vehicleMarks(vehicle, facts).map((m) => m.text), marks, JSON.stringify([vehicle, facts]));
  assert.equal(vehicleMarks({}, { edited: 2 })[0].title, '2 values differ from this vehicle’s defaults');
});

test('typed text is read back as the value the game file gets, or refused with a reason', () => {
  const ok = [
    ['number', '120000', 120000],
    ['number', ' 1.5 ', 1.5],
    ['number', '-0.25', -0.25],
    ['number', '.5', 0.5],
    ['number', '5.', 5],
    ['number', '1e3', 1000],
    ['number', '2.5E-3', 0.0025],
    ['number', '-0', 0],
    ['number', '1 000', 1000],
    // As every screen reads numbers: grouping ignored, one comma for decimals.
    ['number', '1,5', 1.5],
    ['number', '1,500', 1500],
    ['number', '225,000', 225000],
    ['number', '1.250.000', 1250000],
    ['number', '0,25', 0.25],
    ['boolean', true, true],
    ['boolean', 'False', false],
    ['string', 'Installed', 'Installed'],
    ['string', '', ''],
  ];
  for (const [kind, text, value] of ok) {
    const result = parseInput(kind, text);
    assert.deepEqual(result, { ok: true, value }, `${kind} ${JSON.stringify(text)}`);
    assert.ok(!Object.is(result.value, -0), 'no negative zero');
  }
  const refused = [
    ['number', '', /Enter a number/],
    ['number', '1,5,0', /digit grouping/],
    ['number', 'abc', /Enter a number/],
    ['number', '0x10', /Enter a number/],
    ['number', 'Infinity', /Enter a number/],
    ['number', '1e999', /too large/],
    ['number', '1.2.3', /digit grouping/],
    ['string', 'say "hi"', /Quotation marks/],
    ['string', 'a\\b', /backslashes/],
    ['string', 'two\nlines', /line breaks/],
    ['boolean', 'yes', /on or off/],
    ['none', '1', /cannot be edited/],
  ];
  for (const [kind, text, reason] of refused) {
    const result = parseInput(kind, text);
    assert.equal(result.ok, false, `${kind} ${JSON.stringify(text)} accepted`);
    assert.match(result.error, reason);
  }
  assert.deepEqual(parseInput('number', '  ', { allowEmpty: true }), { ok: true, value: null });
});

test('fractions beyond six significant digits are named with the form the game file keeps', () => {
  assert.equal(storedForm(123456.7), 123457);
  assert.equal(storedForm(0.123456789), 0.123457);
  for (const kept of [1.5, 120000, 0.1, 1234567]) assert.equal(storedForm(kept), null, String(kept));
});

// A load answer in the service's shape, small enough to see every rule.
function loadAnswer() {
  return {
    id: 'demo_truck',
    propBlocks: ['prop_truck_rb', 'prop_load_volume_controller'],
    engineSoundPrefix: 'hauler',
    defaultSoundPrefix: 'hauler',
    engine: { torque: 150000, brakesDelay: 0.5, responsiveness: null },
    drivetrain: { isLowGearAvailable: true, diffLockType: 'Installed' },
    steering: {},
    fuel: {},
    water: {},
    centerOfMass: { y: null },
    gearboxParams: { clutchSwitchTime: 0.2, reverseGear: { angularVelocity: 2.5, gearRatio: 1 } },
    gears: [
      { angularVelocity: 1.2, gearRatio: 4 },
      { angularVelocity: 2.4, gearRatio: 2.5, targetSpeedMin: 10, targetSpeedMax: 25 },
    ],
    suspension: { type: 'axleCollection', axles: [{ strength: 1.5, damping: 0.4 }, { height: 0.3 }] },
    wheelSlots: [{ index: 0, steeringAngle: 30, isRear: false, isRightSided: true, geomName: 'wheel_fr' }, { index: 3, torqueType: 'Full' }],
    wheelSlotsDefaults: [],
    dump: { sandDistance: 4, motorMaxForce: 900 },
    wheels: { main: { width: 0.5, radius: 0.6, nameTpl: 'tire_mud_big' } },
    wheelDefaults: {},
    defaults: {
      engine: { [TORQUE]: 120000, [`${RB}engine.params.brakesDelay`]: 0.5 },
      gears: [{ gearRatio: 4 }, { gearRatio: 2.5, 'targetSpeedRangeKmh.y': 30 }],
      center_of_mass: { [COM]: null },
      [`${RB}diffLockType`]: 'Uninstalled',
      wheels: { main: { 'properties.prop_truck_wheel.width': 0.45, friction: { mud_sand: { frictionValue: 0.8 } } } },
    },
    configExportMain: {
      [TORQUE]: 150000,
      [`${RB}engine.params.brakesDelay`]: 0.5,
      [`${RB}engine.params.responsiveness`]: null,
      [`properties.prop_truck_gearbox_controller.isLowGearAvailable`]: true,
      [`${RB}diffLockType`]: 'Installed',
      [COM]: null,
      [`${GB}clutchSwitchTime`]: 0.2,
      [`${GB}reverseGear.angularVelocity`]: 2.5,
      [`${GB}gears.[0].angularVelocity`]: 1.2,
      [`${GB}gears.[0].gearRatio`]: 4,
      [`${GB}gears.[1].angularVelocity`]: 2.4,
      [`${GB}gears.[1].gearRatio`]: 2.5,
      [`${GB}gears.[1].targetSpeedRangeKmh.x`]: 10,
      [`${GB}gears.[1].targetSpeedRangeKmh.y`]: 25,
      [`${RB}suspensionAxleCollection.[0].strength`]: 1.5,
      [`${RB}suspensionAxleCollection.[0].damping`]: 0.4,
      [`${RB}suspensionAxleCollection.[1].height`]: 0.3,
      [`${RB}wheelSlotWithDescs.[0].steeringAngle`]: 30,
      [`${RB}wheelSlotWithDescs.[3].torqueType`]: 'Full',
      'properties.prop_load_volume_controller.sandDistance': 4,
      'properties.prop_load_volume_controller.motorMaxForce': 900,
    },
    configExportWheels: {
      // Named like the demo's wheels: a wheel may be called "main". Members
      // come sorted by name, as the service writes every answer.
      main: {
        'properties.geom.nameTpl': 'tire_mud_big',
        [`${FRICTION}.asphalt.frictionValue`]: 1.1,
        [`${FRICTION}.mud_sand.frictionValue`]: 0.7,
        [`${FRICTION}.mud_sand.terrainDeformationFactor`]: 1,
        [`${FRICTION}.zz_swamp.frictionValue`]: 0.2,
        'properties.prop_truck_wheel.mass': null,
        'properties.prop_truck_wheel.softForceScale': 0.3,
        'properties.prop_truck_wheel.width': 0.5,
      },
      bare: { 'properties.prop_truck_wheel.width': null },
    },
    // Where each group member is read and written; groups the vehicle lacks
    // (winch) are named too.
    field_paths: {
      engine: { torque: TORQUE, brakesDelay: `${RB}engine.params.brakesDelay`, responsiveness: `${RB}engine.params.responsiveness` },
      drivetrain: { isLowGearAvailable: 'properties.prop_truck_gearbox_controller.isLowGearAvailable', diffLockType: `${RB}diffLockType` },
      steering: { maxSteerSpeed: `${RB}maxSteerSpeed` },
      centerOfMass: { y: COM },
      gearboxParams: {
        clutchSwitchTime: `${GB}clutchSwitchTime`,
        'reverseGear.angularVelocity': `${GB}reverseGear.angularVelocity`,
        'reverseGear.gearRatio': `${GB}reverseGear.gearRatio`,
      },
      dump: { sandDistance: 'properties.prop_load_volume_controller.sandDistance', motorMaxForce: 'properties.prop_load_volume_controller.motorMaxForce' },
      winch: { maxLength: 'properties.prop_truck_view_winch_controller.winch.maxLength' },
    },
  };
}

test('every shown value carries the dot path it is written to, its default and whether it can be edited', () => {
  const shown = vehicleFields(loadAnswer(), { soundPrefixes: ['atlas', 'hauler'] });
  const byPath = new Map(allFields(shown).map((f) => [`${f.wheel ?? 'main file'}|${f.path}`, f]));
  const field = (scope, path) => {
    const f = byPath.get(`${scope}|${path}`);
    assert.ok(f, `no field for ${scope} ${path}`);
    return { value: f.value, default: f.default, kind: f.kind, editable: f.editable, status: f.status };
  };
  const cases = [
    ['main file', TORQUE, { value: 150000, default: 120000, kind: 'number', editable: true, status: 'differs' }],
    ['main file', `${RB}engine.params.brakesDelay`, { value: 0.5, default: 0.5, kind: 'number', editable: true, status: 'same' }],
    // The file lacks it: nothing the service could write.
    ['main file', `${RB}engine.params.responsiveness`, { value: null, default: undefined, kind: 'none', editable: false, status: 'unknown' }],
    ['main file', 'properties.prop_truck_gearbox_controller.isLowGearAvailable', { value: true, default: undefined, kind: 'boolean', editable: true, status: 'unknown' }],
    ['main file', `${RB}diffLockType`, { value: 'Installed', default: 'Uninstalled', kind: 'string', editable: true, status: 'differs' }],
    // The centre of mass is editable without a value: the service adds its block.
    ['main file', COM, { value: null, default: null, kind: 'number', editable: true, status: 'same' }],
    ['main file', `${GB}reverseGear.angularVelocity`, { value: 2.5, default: undefined, kind: 'number', editable: true, status: 'unknown' }],
    // Listed in the answer but not in configExportMain: shown only.
    ['main file', `${GB}reverseGear.gearRatio`, { value: 1, default: undefined, kind: 'number', editable: false, status: 'unknown' }],
    ['main file', `${GB}gears.[1].gearRatio`, { value: 2.5, default: 2.5, kind: 'number', editable: true, status: 'same' }],
    ['main file', `${GB}gears.[1].targetSpeedRangeKmh.y`, { value: 25, default: 30, kind: 'number', editable: true, status: 'differs' }],
    ['main file', `${RB}suspensionAxleCollection.[1].height`, { value: 0.3, default: undefined, kind: 'number', editable: true, status: 'unknown' }],
    // A slot keeps its place in the file's array.
    ['main file', `${RB}wheelSlotWithDescs.[3].torqueType`, { value: 'Full', default: undefined, kind: 'string', editable: true, status: 'unknown' }],
    ['main file', 'properties.prop_load_volume_controller.motorMaxForce', { value: 900, default: undefined, kind: 'number', editable: true, status: 'unknown' }],
    ['main', 'properties.prop_truck_wheel.width', { value: 0.5, default: 0.45, kind: 'number', editable: true, status: 'differs' }],
    ['main', 'properties.prop_truck_wheel.mass', { value: null, default: undefined, kind: 'none', editable: false, status: 'unknown' }],
    ['main', `${FRICTION}.mud_sand.frictionValue`, { value: 0.7, default: 0.8, kind: 'number', editable: true, status: 'differs' }],
  ];
  for (const [scope, path, expected] of cases) assert.deepEqual(field(scope, path), expected, `${scope} ${path}`);

  // Groups present with what they hold; the dump has only its controller's members.
  assert.deepEqual(shown.groups.map((g) => [g.id, g.fields.length]), [
    ['engine', 3], ['drivetrain', 2], ['gearboxParams', 3], ['centerOfMass', 1], ['dump', 2],
  ]);
  assert.deepEqual(shown.gears.rows.map((r) => Object.keys(r.cells).filter((k) => r.cells[k])), [
    ['angularVelocity', 'gearRatio'],
    ['angularVelocity', 'gearRatio', 'targetSpeedMin', 'targetSpeedMax'],
  ]);
  assert.equal(shown.suspension.type, 'axleCollection');
  assert.deepEqual(shown.slots.rows.map((r) => [r.label, r.geomName, r.position]), [['Slot 1', 'wheel_fr', 'Front axle, right'], ['Slot 4', '', '']]);

  // Wheels: the model is shown apart, friction as a table of surfaces and
  // fields; values and surfaces in the game's order, unknown ones last.
  const [front, bare] = shown.wheels;
  assert.deepEqual(front.fields.map((f) => f.path.split('.').pop()), ['width', 'mass', 'softForceScale']);
  assert.deepEqual([front.name, front.fields[0].wheel, front.fields[0].key], ['main', 'main', 'wheel:main|properties.prop_truck_wheel.width']);
  assert.equal(front.model, 'tire_mud_big');
  assert.deepEqual(front.friction.surfaces.map((s) => [s.key, s.label]), [['asphalt', 'Asphalt'], ['mud_sand', 'Mud and sand'], ['zz_swamp', 'Zz swamp']]);
  assert.deepEqual(front.friction.columns.map((c) => c.key), ['frictionValue', 'terrainDeformationFactor']);
  assert.equal(front.friction.cells['asphalt|terrainDeformationFactor'], undefined);
  assert.deepEqual([bare.name, bare.hasRecord, bare.fields.length], ['bare', false, 1]);

  assert.deepEqual(shown.sound, { current: 'hauler', default: 'hauler', options: ['atlas', 'hauler'] });
});

test('groups and their members come from field_paths: a value without a path is not shown, one without a label is shown last', () => {
  const answer = loadAnswer();
  answer.engine.boostPressure = 2;
  answer.field_paths.engine.boostPressure = `${RB}engine.params.boostPressure`;
  answer.turbo = { spoolTime: 1.5 };
  answer.field_paths.turbo = { spoolTime: 'properties.prop_turbo.spoolTime' };
  delete answer.field_paths.dump;
  const shown = vehicleFields(answer);
  assert.deepEqual(shown.groups.map((g) => [g.id, g.title, g.tab]), [
    ['engine', 'Engine', 'engine'],
    ['drivetrain', 'Drivetrain', 'engine'],
    ['gearboxParams', 'Gearbox parameters', 'gearbox'],
    ['centerOfMass', 'Centre of mass', 'suspension'],
    ['turbo', 'Turbo', 'equipment'],
  ]);
  assert.deepEqual(shown.groups[0].fields.map((f) => [f.label, f.path]), [
    ['Torque', TORQUE],
    ['Responsiveness', `${RB}engine.params.responsiveness`],
    ['Brake delay', `${RB}engine.params.brakesDelay`],
    ['Boost pressure', `${RB}engine.params.boostPressure`],
  ]);
  assert.deepEqual(shown.groups[4].fields.map((f) => [f.label, f.path, f.editable]), [['Spool time', 'properties.prop_turbo.spoolTime', false]]);
});

test('every shown value belongs to exactly one tab', () => {
  const shown = vehicleFields(loadAnswer());
  const byTab = fieldsByTab(shown);
  const listed = Object.values(byTab).flat();
  assert.deepEqual([...listed].sort(), allFields(shown).map((f) => f.key).sort());
  assert.equal(new Set(listed).size, listed.length);
  const cases = [
    ['engine', `main|${TORQUE}`],
    ['engine', `main|${RB}diffLockType`],
    ['gearbox', `main|${GB}reverseGear.angularVelocity`],
    ['gearbox', `main|${GB}gears.[1].targetSpeedRangeKmh.y`],
    ['suspension', `main|${RB}suspensionAxleCollection.[1].height`],
    ['suspension', `main|${COM}`],
    ['wheels', `main|${RB}wheelSlotWithDescs.[3].torqueType`],
    ['wheels', 'wheel:main|properties.prop_truck_wheel.width'],
    ['wheels', `wheel:main|${FRICTION}.mud_sand.frictionValue`],
    ['equipment', 'main|properties.prop_load_volume_controller.motorMaxForce'],
  ];
  for (const [tab, key] of cases) assert.ok(byTab[tab]?.includes(key), `${key} on ${tab}`);
});

test('the vehicle edits take typed values by field, keep the last valid one under bad text, and send only what changed', () => {
  const main = (path) => `main|${path}`;
  const WIDTH = 'wheel:main|properties.prop_truck_wheel.width';
  const LOW_GEAR = main('properties.prop_truck_gearbox_controller.isLowGearAvailable');
  const cases = [
    { name: 'nothing typed', inputs: [] },
    { name: 'a new torque', inputs: [[main(TORQUE), '180000']], edited: [main(TORQUE)], status: { [main(TORQUE)]: 'differs' }, changes: { [TORQUE]: 180000 } },
    { name: 'the default typed', inputs: [[main(TORQUE), '120000']], edited: [main(TORQUE)], status: { [main(TORQUE)]: 'same' }, changes: { [TORQUE]: 120000 } },
    { name: 'back to the loaded value', inputs: [[main(TORQUE), '180000'], [main(TORQUE), '150000.0']] },
    {
      name: 'bad text after a good one',
      inputs: [[main(TORQUE), '180000'], [main(TORQUE), '18O000']],
      invalid: { [main(TORQUE)]: /Enter a number/ },
      // compared as loaded while the text is refused
      status: { [main(TORQUE)]: 'differs' },
      changes: { [TORQUE]: 180000 },
    },
    {
      name: 'a value the game cannot take after a good one',
      inputs: [[main(TORQUE), '180000'], [main(TORQUE), '-5000']],
      invalid: { [main(TORQUE)]: /Torque cannot be negative/ },
      changes: { [TORQUE]: 180000 },
      status: { [main(TORQUE)]: 'differs' },
    },
    { name: 'grouped digits', inputs: [[main(TORQUE), '1,250,000']], edited: [main(TORQUE)], status: { [main(TORQUE)]: 'differs' }, changes: { [TORQUE]: 1250000 } },
    { name: 'a wheel without width', inputs: [[WIDTH, '0']], invalid: { [WIDTH]: /above 0/ } },
    { name: 'a quote in a text', inputs: [[main(`${RB}diffLockType`), 'say "hi"']], invalid: { [main(`${RB}diffLockType`)]: /Quotation marks/ } },
    { name: 'a switch turned off', inputs: [[LOW_GEAR, false]], edited: [LOW_GEAR], changes: { 'properties.prop_truck_gearbox_controller.isLowGearAvailable': false } },
    { name: 'no centre of mass stays none', inputs: [[main(COM), '  ']], status: { [main(COM)]: 'same' } },
    { name: 'a centre of mass given', inputs: [[main(COM), '0.25']], edited: [main(COM)], changes: { [COM]: 0.25 } },
    { name: 'a wheel value', inputs: [[WIDTH, '0.55']], edited: [WIDTH], wheelChanges: { main: { 'properties.prop_truck_wheel.width': 0.55 } } },
    { name: 'another sound set', inputs: [['sound', 'atlas']], sound: 'atlas' },
    { name: 'the sound set chosen back', inputs: [['sound', 'atlas'], ['sound', 'hauler']] },
  ];
  for (const c of cases) {
    const edits = new VehicleEdits(vehicleFields(loadAnswer(), { soundPrefixes: ['atlas', 'hauler'] }));
    const loaded = structuredClone(edits.baseline);
    for (const [key, raw] of c.inputs) {
      if (key === 'sound') edits.setSound(raw);
      else edits.input(key, raw);
    }
    const keys = [...edits.fields.keys()];
    assert.deepEqual(keys.filter((k) => edits.isEdited(k)), c.edited ?? [], `${c.name}: edited`);
    assert.deepEqual(keys.filter((k) => !edits.isValid(k)), Object.keys(c.invalid ?? {}), `${c.name}: invalid`);
    for (const [key, reason] of Object.entries(c.invalid ?? {})) assert.match(edits.error(key), reason, c.name);
    for (const [key, status] of Object.entries(c.status ?? {})) assert.equal(edits.status(key), status, `${c.name}: status of ${key}`);
    const request = { changes: c.changes ?? {}, wheelChanges: c.wheelChanges ?? {}, do_backup: false, ...(c.sound ? { soundPrefix: c.sound } : {}) };
    assert.deepEqual(edits.request(false), request, `${c.name}: request`);
    assert.equal(edits.changeCount(), countChanges(request), `${c.name}: count`);
    assert.equal(edits.soundEdited(), !!c.sound, `${c.name}: sound`);
    assert.equal(edits.isDirty(), countChanges(request) > 0 || !!c.invalid, `${c.name}: dirty`);
    assert.deepEqual(edits.baseline, loaded, `${c.name}: the baseline stays as loaded`);
  }
});

test('a suspension set gives front and rear rows at their own paths', () => {
  const answer = { ...loadAnswer(), suspension: { type: 'set', rear: { strength: 2 } } };
  answer.configExportMain = { [`${RB}suspensionSet.rear.strength`]: 2 };
  const shown = vehicleFields(answer);
  assert.equal(shown.suspension.type, 'set');
  assert.deepEqual(shown.suspension.rows.map((r) => r.label), ['Rear']);
  const strength = shown.suspension.rows[0].cells.strength;
  assert.deepEqual([strength.path, strength.editable], [`${RB}suspensionSet.rear.strength`, true]);
});

test('defaults are read by dot path from groups, arrays at their positions and flat members', () => {
  const entry = {
    engine: { [TORQUE]: 100, [`${RB}engine.params.jerkingPeriod`]: { nested: 1 } },
    [TORQUE]: 999, // a flat default does not replace the scanned one
    [`${RB}pedalsResponsiveness`]: 3,
    gears: [{ gearRatio: 5 }, 'not a gear', { 'targetSpeedRangeKmh.x': 40 }],
    suspension: { type: 'set', front: { min: -0.1 }, rear: { max: 0.2 } },
    wheelSlots: [{ steeringAngle: 35 }],
    propBlocks: ['prop_truck_rb'],
  };
  assert.deepEqual([...defaultsByPath(entry)], [
    [TORQUE, 100],
    [`${GB}gears.[0].gearRatio`, 5],
    [`${GB}gears.[2].targetSpeedRangeKmh.x`, 40],
    [`${RB}suspensionSet.front.min`, -0.1],
    [`${RB}suspensionSet.rear.max`, 0.2],
    [`${RB}wheelSlotWithDescs.[0].steeringAngle`, 35],
    [`${RB}pedalsResponsiveness`, 3],
  ]);
  assert.deepEqual([...wheelDefaultsByPath({ 'properties.prop_truck_wheel.radius': 0.7, friction: { sand: { frictionValue: 0.5, odd: [1] } } })], [
    ['properties.prop_truck_wheel.radius', 0.7],
    [`${FRICTION}.sand.frictionValue`, 0.5],
  ]);
  assert.equal(defaultsByPath('nope').size, 0);
});

test('the save request holds only changed values, typed, by file and in page order', () => {
  const edits = [
    { wheel: null, path: TORQUE, original: 150000, value: 180000 },
    { wheel: null, path: `${RB}engine.params.brakesDelay`, original: 0.5, value: 0.5 },
    { wheel: null, path: 'properties.prop_truck_gearbox_controller.isLowGearAvailable', original: true, value: false },
    { wheel: null, path: `${RB}diffLockType`, original: 'Installed', value: 'Always' },
    { wheel: null, path: COM, original: null, value: null },
    { wheel: 'main', path: 'properties.prop_truck_wheel.width', original: 0.5, value: 0.55 },
    { wheel: 'main', path: `${FRICTION}.mud_sand.frictionValue`, original: 0.7, value: 0.7 },
    { wheel: 'rear', path: 'properties.prop_truck_wheel.mass', original: 300, value: 310 },
    { wheel: null, path: `${GB}gears.[0].gearRatio`, original: 4, value: 3.75 },
  ];
  const request = buildSaveRequest(edits, { doBackup: true, soundPrefix: 'hauler', loadedSoundPrefix: 'hauler' });
  assert.deepEqual(request, {
    changes: {
      [TORQUE]: 180000,
      'properties.prop_truck_gearbox_controller.isLowGearAvailable': false,
      [`${RB}diffLockType`]: 'Always',
      [`${GB}gears.[0].gearRatio`]: 3.75,
    },
    wheelChanges: {
      main: { 'properties.prop_truck_wheel.width': 0.55 },
      rear: { 'properties.prop_truck_wheel.mass': 310 },
    },
    do_backup: true,
  });
  assert.deepEqual(Object.keys(request.changes), [TORQUE, 'properties.prop_truck_gearbox_controller.isLowGearAvailable', `${RB}diffLockType`, `${GB}gears.[0].gearRatio`]);
  assert.equal(countChanges(request), 6);

  const sound = [
    [{ soundPrefix: 'atlas', loadedSoundPrefix: 'hauler' }, 'atlas'],
    [{ soundPrefix: 'hauler', loadedSoundPrefix: 'hauler' }, undefined],
    [{ soundPrefix: '', loadedSoundPrefix: null }, undefined],
  ];
  for (const [options, expected] of sound) assert.equal(buildSaveRequest([], options).soundPrefix, expected, JSON.stringify(options));
  const plain = buildSaveRequest([{ wheel: null, path: COM, original: null, value: 0.25 }], { doBackup: false });
  assert.deepEqual(plain, { changes: { [COM]: 0.25 }, wheelChanges: {}, do_backup: false });
  assert.equal(countChanges(buildSaveRequest([], { soundPrefix: 'atlas', loadedSoundPrefix: 'hauler' })), 1);
});

test('the game sets hard limits on sizes, masses, volumes, times and torque; far outside its vehicles’ range is unusual', () => {
  const limited = [
    [TORQUE, -1, /Torque cannot be negative/],
    [`${RB}engine.params.brakesDelay`, -0.1, /A time/],
    ['properties.prop_fuel_tank.maxFuelTankVolume', -5, /A volume/],
    ['properties.prop_truck_wheel.radius', 0, /above 0/],
    ['properties.prop_truck_wheel.radius', -1, /above 0/],
    ['properties.prop_truck_flattener.flattener.size.x', -2, /A length/],
  ];
  for (const [path, value, reason] of limited) {
    assert.match(judgeValue({ limit: hardLimit(path) }, value).error ?? '', reason, `${path} ${value}`);
  }
  for (const [path, value] of [[TORQUE, 0], ['properties.prop_truck_wheel.radius', 0.01], [`${RB}centerOfMassOffset.y`, -3], [`${RB}wheelSlotWithDescs.[0].steeringAngle`, -1]]) {
    assert.deepEqual(judgeValue({ limit: hardLimit(path) }, value), {}, `${path} ${value} is the game's to take`);
  }

  // The range widened by its size; no crossing of 0 where no vehicle crosses it.
  assert.deepEqual(usualRange({ min: 90000, max: 260000, vehicles: 40 }), { min: 90000, max: 260000, low: 0, high: 520000 });
  assert.deepEqual(usualRange({ min: -0.2, max: 0.1 }), { min: -0.2, max: 0.1, low: -0.5, high: 0.4 });
  assert.deepEqual(usualRange({ min: -4, max: -2 }), { min: -4, max: -2, low: -8, high: 0 });
  assert.equal(usualRange({ min: 0, max: 0 }), null, 'nothing to go by');
  assert.equal(usualRange(undefined), null);

  const torque = { unit: 'N·m', usual: usualRange({ min: 90000, max: 260000 }), limit: hardLimit(TORQUE) };
  assert.deepEqual(judgeValue(torque, 1e9), { warning: 'Unusual value: the game’s vehicles use 90,000 to 260,000 N·m' });
  assert.deepEqual(judgeValue(torque, 500000), {});
  assert.deepEqual(judgeValue(torque, -5000), { error: 'Torque cannot be negative' }, 'the hard limit speaks first');
  const steering = { unit: '°', usual: usualRange({ min: 0, max: 40 }) };
  assert.match(judgeValue(steering, -1).warning, /0 to 40 °/);
});

test('settings of fixed codes become choices with readable labels, found under one pattern for every array position', () => {
  const answer = loadAnswer();
  answer.drivetrain.awdMode = 'AWD_CUSTOM';
  answer.field_paths.drivetrain.awdMode = 'properties.prop_truck_gearbox_controller.awdMode';
  answer.configExportMain['properties.prop_truck_gearbox_controller.awdMode'] = 'AWD_CUSTOM';
  const hints = {
    ranges: { [TORQUE]: { min: 90000, max: 260000, vehicles: 30 } },
    choices: {
      'properties.prop_truck_gearbox_controller.awdMode': ['AWD_MANUAL', 'AWD_OFF', 'AWD_ON'],
      [`${RB}wheelSlotWithDescs.[*].torqueType`]: ['TT_Connectable', 'TT_Full'],
    },
  };
  const fields = allFields(vehicleFields(answer, { hints }));
  const at = (path) => fields.find((f) => f.path === path);
  assert.deepEqual(at('properties.prop_truck_gearbox_controller.awdMode').choices, [
    { value: 'AWD_MANUAL', label: 'Switchable' }, { value: 'AWD_OFF', label: 'Off' }, { value: 'AWD_ON', label: 'Always on' },
  ]);
  // A slot's array position does not matter. The file's own AWD_CUSTOM is no
  // choice here: the choice list adds it (a browser check shows it kept).
  assert.deepEqual(at(`${RB}wheelSlotWithDescs.[3].torqueType`).choices.map((c) => c.label), ['Connectable', 'Full']);
  assert.equal(at(`${RB}diffLockType`).choices, null, 'no set known: a text field');
  assert.equal(at(TORQUE).usual.high, 520000);

  assert.equal(codeLabel('ALWAYS_ON'), 'Always on');
  assert.equal(codeLabel('DIFF_ALWAYS_ON', ['DIFF_ALWAYS_ON', 'DIFF_NEVER']), 'Always on');
  assert.equal(codeLabel('GEAR_LOW_RANGE', ['GEAR_LOW_RANGE', 'GEAR_HIGH']), 'Low range');
  assert.equal(codeLabel('X'), 'X');
});

test('wheel slots are named by axle, front to back, once a side repeats', () => {
  const slot = (isRear, isRightSided) => ({ isRear, isRightSided });
  assert.deepEqual(slotPositions([slot(false, false), slot(false, true), slot(true, false), slot(true, true), slot(true, false), slot(true, true)]), [
    'Front axle, left', 'Front axle, right', 'Rear axle 1, left', 'Rear axle 1, right', 'Rear axle 2, left', 'Rear axle 2, right',
  ]);
  assert.deepEqual(slotPositions([slot(false, false), slot(false, true), slot(true, false), slot(true, true)]), [
    'Front axle, left', 'Front axle, right', 'Rear axle, left', 'Rear axle, right',
  ]);
  assert.deepEqual(slotPositions([{}, slot(true, true)]), ['', 'Rear axle, right']);
});

test('the edits warn of unusual values without refusing them, never refuse the loaded value, and list what a save changes', () => {
  const answer = loadAnswer();
  answer.engine.torque = 900000; // the file already holds an unusual torque
  answer.configExportMain[TORQUE] = 900000;
  const hints = { ranges: { [TORQUE]: { min: 90000, max: 260000 } }, choices: { [`${RB}diffLockType`]: ['Installed', 'Uninstalled'] } };
  const edits = new VehicleEdits(vehicleFields(answer, { hints }));
  const key = `main|${TORQUE}`;
  assert.match(edits.warning(key), /Unusual value/);
  assert.equal(edits.warningCount(), 0, 'a loaded value is not counted: it is not being saved');
  assert.equal(edits.input(key, '900,000').ok, true);

  assert.equal(edits.input(key, '1e9').ok, true);
  assert.equal(edits.isValid(key), true);
  assert.equal(edits.warningCount(), 1);
  assert.deepEqual(edits.request(true).changes, { [TORQUE]: 1e9 });

  edits.input(key, '200000');
  edits.input(`main|${RB}diffLockType`, 'Uninstalled');
  edits.input('wheel:main|properties.prop_truck_wheel.width', '0.45');
  assert.equal(edits.warningCount(), 0);
  assert.deepEqual(edits.changeRows(), [
    { field: 'Torque', from: '900,000 N·m', to: '200,000 N·m', group: 'Engine & drivetrain' },
    { field: 'Diff lock type', from: 'Installed', to: 'Uninstalled', group: 'Engine & drivetrain' },
    { field: 'Width', from: '0.5 m', to: '0.45 m', group: 'Wheel main' },
  ]);
  // Counted over the exported values, as the vehicle list counts them: the
  // torque, a gear's shift range and a friction value differ; the diff lock
  // type and the wheel width are back at their defaults.
  assert.equal(edits.differingCount(), 3);
});
