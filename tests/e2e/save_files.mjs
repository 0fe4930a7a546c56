// Reads the game's SSF1 save containers, so that the browser checks can look at
// what the program wrote into the demo installation's save slots.

import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const HEADER_LENGTH = 53;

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
