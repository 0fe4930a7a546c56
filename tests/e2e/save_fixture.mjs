// Writes a save folder of the game for the browser tests: two slots, each with
// CompleteSave (SSF1 container around the JSON save), the game's copy
// CompleteSaveBackup and per-map fog, terrain and extrusion files; and reads such
// containers back so that checks can look at what the program wrote.

import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const CHUNK = 1_048_576;
const HEADER_LENGTH = 53;

function adler32(bytes) {
  let a = 1;
  let b = 0;
  for (let i = 0; i < bytes.length; i++) {
    a = (a + bytes[i]) % 65521;
    b = (b + a) % 65521;
  }
  return ((b << 16) | a) >>> 0;
}

function u32le(n) {
  const out = Buffer.alloc(4);
  out.writeUInt32LE(n);
  return out;
}

// An SSF1 file for `payload`: header, then one block per 1 MiB chunk, each a raw
// DEFLATE stream framed as a zlib stream (78 9c ... adler-32).
export function encodeSsf1(payload, magic = 'SSF1') {
  const data = Buffer.from(payload);
  const blocks = [];
  for (let at = 0; at < data.length; at += CHUNK) {
    const chunk = data.subarray(at, Math.min(at + CHUNK, data.length));
    const deflated = zlib.deflateRawSync(chunk);
    const trailer = Buffer.alloc(4);
    trailer.writeUInt32BE(adler32(chunk));
    blocks.push(u32le(chunk.length), u32le(deflated.length + 6), Buffer.from([0x78, 0x9c]), deflated, trailer);
  }
  const area = Buffer.concat(blocks);
  const header = Buffer.concat([
    Buffer.from(magic, 'latin1').subarray(0, 4),
    u32le(area.length),
    u32le(0),
    u32le(data.length),
    u32le(0),
    Buffer.from(crypto.createHash('md5').update(area).digest('hex'), 'ascii'),
    Buffer.from([0x03]),
  ]);
  return Buffer.concat([header, area]);
}

export function decodeSsf1Raw(bytes) {
  const parts = [];
  let at = HEADER_LENGTH;
  while (at < bytes.length) {
    const rest = bytes.readUInt32LE(at + 4);
    parts.push(zlib.inflateRawSync(bytes.subarray(at + 10, at + 8 + rest - 4)));
    at += rest + 8;
  }
  return Buffer.concat(parts);
}

export function decodeCompleteSave(bytes) {
  if (bytes.subarray(0, 4).toString('latin1') !== 'SSF1') throw new Error('missing SSF1 magic');
  return JSON.parse(decodeSsf1Raw(bytes).toString('utf8'));
}

export function readCompleteSave(slotDir) {
  return decodeCompleteSave(fs.readFileSync(path.join(slotDir, 'CompleteSave')));
}

export const MAP1 = 'rb_map_01_storm_preparation';
export const MAP2 = 'rb_map_02_storm_aftermath';
export const MAP3 = 'rb_map_03_incommunicado';

// A realistic first slot: some maps played, trucks owned and deployed, a blocked
// and an extra-content truck, difficulty options partly missing, statistics with
// one fractional value.
function firstSlot() {
  const building = (isDiscovered, isDone, id) => ({ id, isDiscovered, isDone, stage: isDone ? 3 : 0 });
  return {
    SslType: 'CompleteSave',
    SslValue: {
      companyName: 'Northbound Haulage',
      money: 1000,
      xp: 5400,
      completedSideObjectivesCount: 7,
      skipTutorial: true,
      gameTime: 43500,
      totalDistance: 152340.5,
      asphaltPaved: 2.5,
      sandMound: 3.5,
      roadPlanBuiltRoads: 4,
      passedAiTrucks: 12,
      lastLoadedLevel: MAP2,
      saveTimeSerializable: { year: 2025, month: 3, day: 1, hours: 14, minutes: 7 },
      hardmodeOptions: { fuel: true, realisticConvoys: false, bridges: 1, objectiveReward: 1, quarryZones: null, recovery: 0 },
      recoveryCoins: { [MAP1]: 3, [MAP2]: 1 },
      fobsResources: {
        [MAP1]: { resources: [0, 0, 0, 0, 120, 40, 15, 8], capacity: 400 },
        [MAP2]: { resources: [0, 0, 0, 0, 5] },
      },
      unlockedLevels: [MAP1, MAP2, MAP3],
      completedLevels: [MAP1],
      levelsProgress: { [MAP1]: 100, [MAP2]: 45 },
      levelsPurposes: { [MAP1]: { infiniteRecoveryCoins: true, purposes: [] } },
      buildings: {
        [MAP1]: [building(true, true, 'b1'), building(true, false, 'b2'), building(false, false, 'b3')],
        [MAP2]: [building(false, false, 'b4'), building(true, false, 'b5')],
      },
      unlockedTrucks: {
        [MAP1]: ['armiger_thunder_civilian_new', 'tayga_6455b_dumptruck_res'],
        [MAP2]: ['tayga_6455b_dumptruck_res'],
      },
      storedTrucks: {
        armiger_thunder_civilian_new: [0, 1],
        mule_t1_cargo_res: [0],
        tayga_6455b_dumptruck_res: [0, 1, 2],
        wayfarer_st7050_new: [0],
        n_and_s_700s_tower_crane: [0],
      },
      lockedTrucks: ['epec_tc305_heavy_crane_new', 'baikal_5916_crane_old'],
      newUnlockedTrucks: ['armiger_thunder_civilian_new', 'mule_t1_cargo_res'],
      storedTrucksForAchievement: ['armiger_thunder_civilian_new', 'mule_t1_cargo_res', 'tayga_6455b_dumptruck_res'],
      trucks: {
        [MAP1]: { trucks: [
          { name: 'tayga_6455b_dumptruck_res', fuel: 120.5 },
          { name: 'tayga_6455b_dumptruck_res', fuel: 80.0 },
          { name: 'armiger_thunder_civilian_new', fuel: 40.25 },
        ] },
        [MAP2]: { trucks: [{ name: 'tayga_6455b_dumptruck_res', fuel: 10.0 }] },
      },
      profileStatistics: {
        vehiclesReachedRouteEnd: 12,
        vehiclesRecovered: 3,
        resourcesRecycled: 40,
        resourcesPurchased: 210,
        bridgesBuilt: 2,
        totalMoneyEarned: 185000,
        totalSunkenTruck: 1,
        averageConvoySpeed: 23.75,
      },
    },
  };
}

function secondSlot() {
  return {
    SslType: 'CompleteSave',
    SslValue: {
      companyName: 'Second Shift',
      money: 52000,
      xp: 800,
      skipTutorial: false,
      gameTime: 3600,
      unlockedLevels: [MAP1],
      storedTrucks: { mule_t1_cargo_res: [0] },
      lockedTrucks: [],
      newUnlockedTrucks: ['mule_t1_cargo_res'],
      trucks: {},
      profileStatistics: { vehiclesRecovered: 0 },
    },
  };
}

// Opaque payloads with no zero byte, so that a reset is plain to see.
export function mapPayload(seed, length) {
  return Buffer.from(Array.from({ length }, (_, i) => 1 + ((seed * 31 + i * 7) % 250)));
}

const SLOT_FILES = {
  SLOT_1: {
    document: firstSlot,
    maps: [
      [`${MAP1}_fog_of_war`, 1, 96],
      [`${MAP2}_fog_of_war`, 2, 80],
      [`${MAP1}_terraforming`, 3, 48],
      [`${MAP1}_terraforming_tile_grid`, 4, 40],
      [`${MAP2}_extrusion`, 5, 40],
    ],
  },
  SLOT_2: { document: secondSlot, maps: [[`${MAP1}_fog_of_war`, 6, 64]] },
};

// Writes the save folder under `root` (created) and returns what it wrote:
// {root, slots: {SLOT_1: {dir, document}}, payloads: {"SLOT_1/<file>": Buffer}}.
export function writeSaveFolder(root) {
  fs.mkdirSync(root, { recursive: true });
  const out = { root, slots: {}, payloads: {} };
  for (const [slot, { document, maps }] of Object.entries(SLOT_FILES)) {
    const dir = path.join(root, slot);
    fs.mkdirSync(dir, { recursive: true });
    const doc = document();
    const save = encodeSsf1(Buffer.from(JSON.stringify(doc, null, 3), 'utf8'));
    fs.writeFileSync(path.join(dir, 'CompleteSave'), save);
    fs.writeFileSync(path.join(dir, 'CompleteSaveBackup'), save);
    for (const [file, seed, length] of maps) {
      const payload = mapPayload(seed, length);
      fs.writeFileSync(path.join(dir, file), encodeSsf1(payload));
      out.payloads[`${slot}/${file}`] = payload;
    }
    out.slots[slot] = { dir, document: doc };
  }
  // Folders that are not slots.
  fs.mkdirSync(path.join(root, 'SLOT_TEMP'), { recursive: true });
  fs.mkdirSync(path.join(root, 'Backup'), { recursive: true });
  return out;
}
