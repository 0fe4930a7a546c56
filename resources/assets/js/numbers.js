// How numbers are typed and shown on every screen, free of the DOM so node can
// test it. Shown: digits grouped by commas with a period for decimals
// ("1,250,000", "0.036"). Typed: the same, or with grouping by blanks, periods
// or apostrophes ("1 250 000", "1.250.000") and one comma for decimals ("1,5"),
// so a number the screen shows can be typed back as it stands.

const GROUPED = new Intl.NumberFormat('en-US', { maximumFractionDigits: 20 });

// 1250000 -> "1,250,000", 0.036 -> "0.036"; numbers too small or too large for
// plain digits keep their exponent form (1e-9). Anything that is not a finite
// number is shown as it is.
export function formatNumber(value) {
  if (value === null || value === undefined || value === '') return '';
  const n = typeof value === 'number' ? value : Number(value);
  if (!Number.isFinite(n)) return String(value);
  const size = Math.abs(n);
  if (size !== 0 && (size < 1e-6 || size >= 1e21)) return String(n);
  return GROUPED.format(n);
}

// Separators that only ever group digits: blanks of every width, apostrophes, underscores.
const GROUPING = /[\s\u00a0\u2009\u202f'’_]/g;

// Typed text read as a number. `whole` refuses fractions. Returns {ok: true,
// value} or {ok: false, error} with the reason to show beside the field.
export function parseNumber(text, { whole = false } = {}) {
  const refuse = (error) => ({ ok: false, error });
  const typed = String(text ?? '').replace(GROUPING, '');
  const match = /^([-+]?)\$?(.*)$/.exec(typed);
  const sign = match[1];
  let body = match[2];
  if (body === '') return refuse(whole ? 'Enter a whole number' : 'Enter a number');

  let exponent = '';
  const e = /^([^eE]*)([eE][-+]?\d+)$/.exec(body);
  if (e) [, body, exponent] = e;

  const decimal = decimalMark(body);
  if (decimal === null) return refuse('Check the digit grouping: groups of three digits');
  const [intPart, fraction = ''] = decimal ? splitOnce(body, decimal) : [body];
  const digits = intPart.replace(/[.,]/g, '');
  if (!/^\d*$/.test(digits) || !/^\d*$/.test(fraction) || digits + fraction === '') {
    return refuse(whole ? 'Enter a whole number' : 'Enter a number');
  }
  const n = Number(`${sign}${digits || '0'}${fraction ? `.${fraction}` : ''}${exponent}`);
  if (!Number.isFinite(n)) return refuse('This number is too large');
  if (whole && !Number.isInteger(n)) return refuse('Enter a whole number');
  if (whole && !Number.isSafeInteger(n)) return refuse('This number is too large');
  return { ok: true, value: Object.is(n, -0) ? 0 : n };
}

function splitOnce(text, mark) {
  const at = text.lastIndexOf(mark);
  return [text.slice(0, at), text.slice(at + 1)];
}

// Which of "," and "." marks the decimals in `body` ('' when neither does),
// or null when the grouping is not in threes.
function decimalMark(body) {
  const commas = body.split(',').length - 1;
  const periods = body.split('.').length - 1;
  if (commas && periods) {
    // Both: the last one is the decimal mark, and it stands once.
    const mark = body.lastIndexOf(',') > body.lastIndexOf('.') ? ',' : '.';
    const other = mark === ',' ? '.' : ',';
    if ((mark === ',' ? commas : periods) !== 1) return null;
    return groupedInThrees(splitOnce(body, mark)[0], other) ? mark : null;
  }
  const mark = commas ? ',' : periods ? '.' : '';
  const count = commas || periods;
  if (count === 0) return '';
  if (count > 1) return groupedInThrees(body, mark) ? '' : null;
  // One mark: a period is the decimal mark; a comma is one too unless it
  // groups three digits after one to three others ("1,500", but "0,500" and "1,5").
  if (mark === '.') return '.';
  return /^[1-9]\d{0,2},\d{3}$/.test(body) ? '' : ',';
}

function groupedInThrees(text, mark) {
  const [first, ...rest] = text.split(mark);
  return /^\d{1,3}$/.test(first) && rest.every((g) => /^\d{3}$/.test(g));
}
