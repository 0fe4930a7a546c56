// Number and text fields of the Saves screen: whole numbers typed and shown as
// every number is (numbers.js) and plain text. Each field calls its onValue
// only with a valid value, so the edited state never holds a typo; the reason
// for a refusal stands beside the field, in table cells too.

import { h } from '../../dom.js';
import { nextId } from '../../components/controls.js';
import { createFieldNote } from '../../components/field_note.js';
import { formatCount } from './model.js';
import { parseNumber } from '../../numbers.js';

// A whole number typed with or without digit grouping; shown grouped once the
// field is left. Arrow up/down step by one. `label` makes a labelled field, else
// `ariaLabel` names a bare input (table cells). onValue(n) runs for valid input;
// onValidity(valid) whenever validity changes.
export function numberField({ label, ariaLabel, value = 0, min = null, max = null, onValue, onValidity, prefix, suffix, hint, compact = false, name }) {
  const id = nextId('num');
  const note = createFieldNote();
  const input = h('input', {
    class: ['input', 'input-number', compact && 'input-compact'],
    id,
    name,
    type: 'text',
    inputmode: 'numeric',
    autocomplete: 'off',
    spellcheck: 'false',
    'aria-label': label ? null : ariaLabel,
    'aria-describedby': note.id,
  });
  input.value = formatCount(value);
  let valid = true;
  let current = value;

  const check = () => {
    const parsed = parseNumber(input.value, { whole: true });
    const n = parsed.ok ? parsed.value : null;
    let problem = parsed.ok ? null : parsed.error;
    if (n !== null && min !== null && n < min) problem = `At least ${formatCount(min)}`;
    else if (n !== null && max !== null && n > max) problem = `At most ${formatCount(max)}`;
    const nowValid = problem === null;
    note.show({ error: problem }, input);
    if (nowValid !== valid) {
      valid = nowValid;
      onValidity?.(valid);
    }
    if (nowValid && n !== current) {
      current = n;
      onValue?.(n);
    }
  };
  input.addEventListener('input', check);
  input.addEventListener('blur', () => {
    if (valid) input.value = formatCount(current);
  });
  input.addEventListener('keydown', (event) => {
    if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return;
    const parsed = parseNumber(input.value, { whole: true });
    if (!parsed.ok) return;
    const n = parsed.value;
    event.preventDefault();
    let next = n + (event.key === 'ArrowUp' ? 1 : -1);
    if (min !== null) next = Math.max(min, next);
    if (max !== null) next = Math.min(max, next);
    input.value = formatCount(next);
    check();
  });

  const box = prefix || suffix
    ? h('div', { class: 'input-affix' }, prefix ? h('span', { class: 'input-affix-text', text: prefix }) : null, input,
        suffix ? h('span', { class: 'input-affix-text', text: suffix }) : null)
    : input;
  const el = label
    ? h('div', { class: 'field' }, h('label', { class: 'field-label', for: id, text: label }), box,
        hint ? h('div', { class: 'field-hint', text: hint }) : null, note.el)
    : h('div', { class: 'num-field-compact' }, box, note.el);
  return { el, input, isValid: () => valid };
}

export function textField({ label, value = '', onValue, maxLength, name }) {
  const id = nextId('text');
  const input = h('input', { class: 'input', id, name, type: 'text', autocomplete: 'off', maxlength: maxLength ?? null });
  input.value = value;
  input.addEventListener('input', () => onValue?.(input.value));
  return { el: h('div', { class: 'field' }, h('label', { class: 'field-label', for: id, text: label }), input), input };
}

