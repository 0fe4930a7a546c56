// Unit tests of the forms every screen shares, run by node: how numbers are
// typed and shown, and where notifications go so they never cover the save bar.

import test from 'node:test';
import assert from 'node:assert/strict';

import { formatNumber, parseNumber } from '../../resources/assets/js/numbers.js';
import { toastOffset } from '../../resources/assets/js/toast.js';

test('numbers are shown grouped with a period for decimals, and every shown number reads back as itself', () => {
  const shown = [
    [0, '0'], [5000000, '5,000,000'], [-4500, '-4,500'], [0.036, '0.036'], [1234567.891, '1,234,567.891'],
    [225000, '225,000'], [1e-9, '1e-9'], [2.5e21, '2.5e+21'],
  ];
  for (const [n, text] of shown) {
    assert.equal(formatNumber(n), text);
    assert.deepEqual(parseNumber(text), { ok: true, value: n }, `reading ${text}`);
  }
  assert.equal(formatNumber(null), '');
  assert.equal(formatNumber('n/a'), 'n/a');
});

test('typed numbers: grouping separators are ignored and one decimal separator is taken, a period or a comma', () => {
  const read = [
    ['1,5', 1.5], ['0,25', 0.25], ['12,5', 12.5], ['1,500', 1500], ['1.500', 1.5], ['1.250.000', 1250000],
    ['1 250 000', 1250000], ['1\u00a0250\u202f000', 1250000], ["1'250'000", 1250000], ['1_000', 1000],
    ['1.250,5', 1250.5], ['1,250.5', 1250.5], ['$5,000', 5000], ['-0,5', -0.5], ['+3', 3], ['1e3', 1000],
    ['2,5e-3', 0.0025], ['.5', 0.5], ['-0', 0],
  ];
  for (const [text, value] of read) assert.deepEqual(parseNumber(text), { ok: true, value }, `reading ${JSON.stringify(text)}`);
  const refused = [
    ['', /Enter a number/], ['abc', /Enter a number/], ['1,5,0', /grouping/], ['1.2.3', /grouping/], ['1,25.5', /grouping/],
    ['1.5,2.5', /grouping/], ['1e999', /too large/], ['--5', /Enter a number/], ['5%', /Enter a number/],
  ];
  for (const [text, reason] of refused) {
    const r = parseNumber(text);
    assert.equal(r.ok, false, `${JSON.stringify(text)} accepted`);
    assert.match(r.error, reason, JSON.stringify(text));
  }
  assert.deepEqual(parseNumber('1,5', { whole: true }), { ok: false, error: 'Enter a whole number' });
  assert.deepEqual(parseNumber('5,000,000', { whole: true }), { ok: true, value: 5000000 });
  assert.deepEqual(parseNumber('9007199254740993', { whole: true }), { ok: false, error: 'This number is too large' });
});

test('notifications move above the save bar or, without room, to the top; what lies beside them is no matter', () => {
  const view = { width: 1280, height: 800 };
  const size = { width: 380, height: 70 };
  const bar = { left: 300, right: 1260, top: 730, bottom: 790 };
  assert.equal(toastOffset(size, [], view), 20, 'nothing to keep clear: the corner');
  assert.equal(toastOffset(size, [bar], view), 800 - 730 + 12, 'just above the bar');
  assert.equal(toastOffset(size, [{ left: 20, right: 400, top: 700, bottom: 790 }], view), 20, 'left of the notifications');
  // A second strip above the bar is cleared too.
  assert.equal(toastOffset(size, [bar, { left: 900, right: 1260, top: 660, bottom: 725 }], view), 800 - 660 + 12);
  // The bar high on a short window leaves no room above it, below the header.
  assert.equal(toastOffset(size, [{ left: 0, right: 1280, top: 120, bottom: 780 }], { width: 1280, height: 800 }), null);
});
