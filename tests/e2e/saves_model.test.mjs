// Unit tests of the Saves screen's data rules, run by node.

import test from 'node:test';
import assert from 'node:assert/strict';

import {
  buildEditRequest,
  editState,
  filterTrucks,
  formatCount,
  formatMoney,
  lockEditable,
  parseWhole,
  backupKind,
  resetChangeEntries,
  sameState,
  sortBackups,
  truckName,
  worldMarks,
  splitMapFile,
  statLabel,
  cloneState,
} from '../../resources/assets/js/views/saves/model.js';

const M1 = 'rb_map_01_storm_preparation';
const M2 = 'rb_map_02_storm_aftermath';
const LABELS = { [M1]: 'Map 1 · Storm Preparation', [M2]: 'Map 2 · Storm Aftermath' };
const DEFS = [
  { key: 'fuel', type: 'bool' },
  { key: 'bridges', type: 'int' },
];

function view() {
  return {
    general: { companyName: 'Northbound', money: 1000, xp: 5, skipTutorial: true, completedSideObjectivesCount: 2 },
    difficulty: { fuel: 1, bridges: 1 },
    resources: {
      [M1]: { logs: 120, steelBeams: 0, concrete: 0, steelPipes: 0 },
      [M2]: { logs: 0, steelBeams: 0, concrete: 0, steelPipes: 0 },
    },
    recovery: { [M1]: 3, [M2]: 0 },
    trucks: [
      { id: 'a', name: 'A', count: 2, deployed: 1, locked: false, unlocked: true, isExtra: false },
      { id: 'b', name: 'B', count: 0, deployed: 0, locked: true, unlocked: false, isExtra: true },
    ],
    maps: [
      { id: M1, label: LABELS[M1], unlocked: true, completed: true, progress: 100, infiniteRecovery: true },
      { id: M2, label: LABELS[M2], unlocked: false, completed: false, progress: 0, infiniteRecovery: false },
    ],
    stats: { profileStatistics: { bridgesBuilt: 2, averageSpeed: 23.75, flag: true }, session: {} },
  };
}

test('numbers are shown with digit grouping and read back with or without it', () => {
  const shown = [
    [0, '0', '$0'],
    [1000, '1,000', '$1,000'],
    [1250000, '1,250,000', '$1,250,000'],
    [-4500, '-4,500', '-$4,500'],
  ];
  for (const [n, count, money] of shown) {
    assert.equal(formatCount(n), count);
    assert.equal(formatMoney(n), money);
    assert.equal(parseWhole(count), n, `reading ${count}`);
    assert.equal(parseWhole(money), n, `reading ${money}`);
  }
  const read = [
    ['1250000', 1250000],
    [' 1 250 000 ', 1250000],
    ['+7', 7],
    ['-0', 0],
    ['12.5', null],
    ['1,5', null],
    ['5,000,000', 5000000],
    ['5.000.000', 5000000],
    ["5'000'000", 5000000],
    ['1e6', 1000000],
    ['', null],
    ['abc', null],
    ['9007199254740993', null],
  ];
  for (const [text, n] of read) assert.equal(parseWhole(text), n, `reading ${JSON.stringify(text)}`);
});

test('an untouched state is not a change, and sends the loaded values back', () => {
  const v = view();
  const baseline = editState(v, [M1, M2]);
  const state = cloneState(baseline);
  assert.ok(sameState(state, baseline));
  const request = buildEditRequest(state, baseline, { doBackup: true, difficultyDefs: DEFS });
  assert.deepEqual(request.general, v.general);
  assert.deepEqual(request.difficulty, { fuel: true, bridges: 1 });
  assert.deepEqual(request.trucks, [{ id: 'a', count: 2, locked: false }, { id: 'b', count: 0, locked: true }]);
  // Zero values of maps the player never touched add no empty entries to the save.
  assert.deepEqual(request.resources, { [M1]: { logs: 120, steelBeams: 0, concrete: 0, steelPipes: 0 } });
  assert.deepEqual(request.recovery, { [M1]: 3 });
  assert.deepEqual(request.maps, [
    { id: M1, unlocked: true, completed: true, progress: 100, infiniteRecovery: true, discoverBuildings: false, completeBuildings: false },
    { id: M2, unlocked: false, completed: false, discoverBuildings: false, completeBuildings: false },
  ]);
  // A fractional statistic would be cut to a whole number by the save: never sent.
  assert.deepEqual(request.stats, { bridgesBuilt: 2 });
  assert.equal(request.do_backup, true);
  for (const flag of ['clear_all_locks', 'lock_all', 'discover_all_buildings', 'complete_all_buildings', 'unlock_all_map_trucks']) {
    assert.equal(request[flag], false, flag);
  }
});

test('edits reach the request, including values set back to zero', () => {
  const baseline = editState(view(), [M1, M2]);
  const state = cloneState(baseline);
  state.general.money = 1250000;
  state.difficulty.fuel = 0;
  state.difficulty.bridges = 2;
  state.trucks[0].count = 3;
  state.resources[M1].logs = 0;
  state.recovery[M1] = 0;
  state.maps[0].progress = 0;
  state.maps[0].infiniteRecovery = false;
  state.maps[1].discoverBuildings = true;
  state.flags.clear_all_locks = true;
  state.flags.lock_all = true;
  assert.ok(!sameState(state, baseline));
  const request = buildEditRequest(state, baseline, { doBackup: false, difficultyDefs: DEFS });
  assert.equal(request.general.money, 1250000);
  assert.deepEqual(request.difficulty, { fuel: false, bridges: 2 });
  assert.equal(request.trucks[0].count, 3);
  assert.deepEqual(request.resources, { [M1]: { logs: 0, steelBeams: 0, concrete: 0, steelPipes: 0 } });
  assert.deepEqual(request.recovery, { [M1]: 0 });
  assert.equal(request.maps[0].progress, 0);
  assert.equal(request.maps[0].infiniteRecovery, false);
  assert.equal(request.maps[1].discoverBuildings, true);
  assert.equal(request.do_backup, false);
  // Clearing all locks wins; the request says so instead of sending both.
  assert.equal(request.clear_all_locks, true);
  assert.equal(request.lock_all, false);
});

test('the lock switch is offered only for a truck the save owned that is sold down to none', () => {
  const cases = [
    [0, 2, true],
    [0, 0, false],
    [1, 2, false],
    [3, 0, false],
  ];
  for (const [count, loaded, editable] of cases) assert.equal(lockEditable(count, loaded), editable, `${count} of ${loaded}`);
});

test('trucks filter by edited count, lock, extra content and every search word', () => {
  const rows = [
    { truck: { id: 'tayga_6455b_dumptruck_res', name: 'Tayga 6455B Dumptruck', deployed: 2, isExtra: false }, edit: { count: 3, locked: false } },
    { truck: { id: 'wayfarer_st7050_new', name: 'Wayfarer ST7050', deployed: 0, isExtra: true }, edit: { count: 0, locked: true } },
    { truck: { id: 'mule_t1_cargo_res', name: 'Mule T1 Cargo', deployed: 0, isExtra: false }, edit: { count: 1, locked: false } },
  ];
  const ids = (opts) => filterTrucks(rows, opts).map((r) => r.truck.id);
  assert.deepEqual(ids({ show: 'owned' }), ['tayga_6455b_dumptruck_res', 'mule_t1_cargo_res']);
  assert.deepEqual(ids({ show: 'deployed' }), ['tayga_6455b_dumptruck_res']);
  assert.deepEqual(ids({ show: 'locked' }), ['wayfarer_st7050_new']);
  assert.deepEqual(ids({ show: 'extra' }), ['wayfarer_st7050_new']);
  assert.deepEqual(ids({ query: 'TAYGA dump' }), ['tayga_6455b_dumptruck_res']);
  assert.deepEqual(ids({ query: 'cargo_res', show: 'owned' }), ['mule_t1_cargo_res']);
  assert.deepEqual(ids({ query: 'cargo', show: 'locked' }), []);
});

test('world resets give one change-log entry per map and kind', () => {
  assert.deepEqual(resetChangeEntries('fog', [M1, 'rb_map_99'], LABELS), [
    { field: 'Fog of war reset (Map 1 · Storm Preparation)', from: 'Explored', to: 'Unexplored', category: 'maps' },
    { field: 'Fog of war reset (rb_map_99)', from: 'Explored', to: 'Unexplored', category: 'maps' },
  ]);
  const files = [`${M1}_terraforming`, `${M1}_terrain_deform`, `${M1}_terraforming_tile_grid`, `${M2}_terraforming_tile_grid`];
  assert.deepEqual(resetChangeEntries('terrain', files, LABELS).map((e) => e.field), [
    'Terrain reset (Map 1 · Storm Preparation)',
    'Terrain reset (Map 2 · Storm Aftermath)',
  ]);
  assert.deepEqual(resetChangeEntries('extrusion', [`${M2}_extrusion_tile_grid`, `${M2}_extrusion`], LABELS), [
    { field: 'Extrusion reset (Map 2 · Storm Aftermath)', from: 'Raised', to: 'As the map started', category: 'maps' },
  ]);
  assert.deepEqual(splitMapFile(`${M1}_extrusion_tile_grid`), { mapId: M1, kind: 'extrusion' });
  assert.equal(splitMapFile('CompleteSave'), null);
});

test('statistic labels read as words', () => {
  assert.equal(statLabel('totalSunkenTruck'), 'Trucks sunk');
  assert.equal(statLabel('averageConvoySpeed'), 'Average convoy speed');
  assert.equal(statLabel('maxAIConvoys'), 'Max AI convoys');
});

test('backups go newest first by the time in their names, each labelled by what made it', () => {
  const b = (name, ts, changes) => ({ name, ts, changelog: changes ? { changes } : null });
  const listed = [
    b('SLOT_1_2025-03-01_15-57-13_prerestore', '2025-03-01 15:57:13'),
    b('SLOT_1_2025-03-01_15-56-21', '2025-03-01 15:56:21'),
    b('SLOT_1_2025-03-01_15-56-37_auto', '2025-03-01 15:56:37', [{ field: 'Money' }]),
    b('SLOT_2_2025-03-01_15-58-00_prereset', '2025-03-01 15:58:00'),
    b('SLOT_1_2025-02-01_09-00-00', '2025-02-01 09:00:00', [{ field: 'Fog of war reset (Map 1)' }]),
    b('oldsave', '2024-12-24 18:00:00'),
    b('SLOT_1_2025-03-01_16-00-00_weird', '2025-03-01 16:00:00'),
  ];
  assert.deepEqual(sortBackups(listed).map((x) => [x.ts.slice(11), backupKind(x).label]), [
    ['16:00:00', 'Backed up by you'],
    ['15:58:00', 'Before a world reset'],
    ['15:57:13', 'Before a restore'],
    ['15:56:37', 'Before a save'],
    ['15:56:21', 'Backed up by you'],
    // Made before a reset before those had their own name: its change log says so.
    ['09:00:00', 'Before a world reset'],
    ['18:00:00', 'From the game’s old backups'],
  ]);
  assert.deepEqual(sortBackups(null), []);
});

test('trucks take the vehicle list’s names where the manifest knows them', () => {
  const names = { don_72_malamute_scout_trailer_new: 'Don 72 Malamute Scout with Trailer' };
  assert.equal(truckName({ id: 'don_72_malamute_scout_trailer_new', name: 'Don 72Malamute Scout Trailer (New)' }, names), 'Don 72 Malamute Scout with Trailer');
  assert.equal(truckName({ id: 'tuz_119_lynx', name: 'Tuz 119Lynx' }, names), 'Tuz 119Lynx');
  assert.equal(truckName({ id: 'x', name: 'X' }, undefined), 'X');
});

test('a map’s world marks say what the player did, and what a reset left', () => {
  const marks = (m) => worldMarks(m).map((x) => x.text);
  assert.deepEqual(marks({ fogFileExists: true, terrainFileExists: true, extrusionFileExists: true }), ['Explored', 'Ground changed', 'Raised ground']);
  assert.deepEqual(marks({ fogFileExists: true, fogReset: true, terrainFileExists: true, terrainReset: true }), ['Unexplored']);
  assert.deepEqual(marks({}), []);
});
