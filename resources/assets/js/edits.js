// The edits of one loaded item, free of the DOM so node can test the models built
// on it: the baseline as loaded, the state the screen edits (a copy of it) and
// the keys of inputs that hold no valid value. An item is dirty while an input is
// invalid or its state differs from the baseline. The screen never reads its
// state back from the DOM: controls write here and show what is here.

export const cloneState = (state) => structuredClone(state);

export const sameState = (a, b) => JSON.stringify(a) === JSON.stringify(b);

export class Edits {
  constructor(baseline) {
    this.baseline = baseline;
    this.state = cloneState(baseline);
    this.invalid = new Set();
  }

  setValid(key, valid) {
    if (valid) this.invalid.delete(key);
    else this.invalid.add(key);
  }

  isValid(key) {
    return !this.invalid.has(key);
  }

  invalidCount() {
    return this.invalid.size;
  }

  // Whether any invalid key starts with `prefix`.
  hasInvalid(prefix) {
    return [...this.invalid].some((key) => key.startsWith(prefix));
  }

  isDirty() {
    return this.invalid.size > 0 || !sameState(this.state, this.baseline);
  }
}
