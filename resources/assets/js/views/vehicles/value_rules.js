// What a vehicle's numbers may be, free of the DOM so node can test it: the
// limit the game sets (labels.js, hardLimit) and the range the game's own
// vehicles use at a dot path (the service's value ranges), widened, beyond
// which a value is unusual. A field of vehicleFields carries both as `limit`
// and `usual`; judgeValue says what is wrong with a value of it.

import { formatNumber } from '../../numbers.js';

const isObject = (v) => !!v && typeof v === 'object' && !Array.isArray(v);

// "[*]" in place of each array position, as the service's value ranges name paths.
export const pathPattern = (path) => String(path).replace(/\.\[\d+\]\./g, '.[*].');

// The numbers that read as usual at a path, from the range the game's vehicles
// use there ({min, max} of value_ranges): that range widened by its size (at
// least the size of its largest number) on both sides, without crossing 0
// where none of the game's vehicles does. Null when the range says nothing.
export function usualRange(range) {
  if (!isObject(range) || typeof range.min !== 'number' || typeof range.max !== 'number') return null;
  const { min, max } = range;
  const widen = Math.max(max - min, Math.abs(min), Math.abs(max));
  if (!(widen > 0)) return null;
  return {
    min,
    max,
    low: min >= 0 ? Math.max(0, min - widen) : min - widen,
    high: max <= 0 ? Math.min(0, max + widen) : max + widen,
  };
}

// What is wrong with number `value` of `field`: {error} when the game cannot
// take it (field.limit), {warning} when it lies far outside what the game's
// vehicles use (field.usual), else {}.
export function judgeValue(field, value) {
  if (typeof value !== 'number') return {};
  const limit = field.limit;
  if (limit && ((limit.min !== undefined && value < limit.min) || (limit.above !== undefined && value <= limit.above))) {
    return { error: limit.reason };
  }
  const usual = field.usual;
  if (usual && (value < usual.low || value > usual.high)) {
    const unit = field.unit && field.unit !== 'times' ? ` ${field.unit}` : '';
    const span = usual.min === usual.max ? formatNumber(usual.min) : `${formatNumber(usual.min)} to ${formatNumber(usual.max)}`;
    return { warning: `Unusual value: the game’s vehicles use ${span}${unit}` };
  }
  return {};
}
