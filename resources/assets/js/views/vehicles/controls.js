// Controls of the vehicle page: one value of the vehicle (a number or text
// input, or a switch for on/off values) with its unit, its default and the marks
// for "differs from the default" and "edited"; a grid of such values and a table
// whose cells are values. A control writes what is typed into the vehicle's
// edits (VehicleEdits) and shows what they hold.

import { h, replace } from '../../dom.js';
import { nextId, switchField } from '../../components/controls.js';
import { formatValue, storedForm } from './model.js';

const NO_VALUE_TITLE = 'This vehicle’s file has no such value, so there is nothing to change';

// field: an entry of vehicleFields(); edits: the VehicleEdits it belongs to.
// onEdit() after every change; `compact` is the form for table cells (no
// visible label). Returns {el}.
export function valueControl(field, edits, { onEdit, compact = false } = {}) {
  const id = nextId('veh');
  const errorId = `${id}-error`;
  const unit = field.unit ? h('span', { class: 'veh-unit', text: field.unit }) : null;
  const note = h('div', { class: 'veh-note' });
  const error = h('div', { class: 'field-error', id: errorId, role: 'status' });
  let input = null;
  let toggle = null;
  let toggleText = null;

  let control;
  if (!field.editable) {
    const shown = field.value === null ? '—' : formatValue(field.value);
    control = h('span', {
      class: ['veh-readonly', field.kind !== 'string' && 'mono'],
      id,
      title: field.value === null ? NO_VALUE_TITLE : 'Shown only; the editor does not change this value',
      text: shown,
    });
  } else if (field.kind === 'boolean') {
    toggle = switchField({ ariaLabel: field.label, checked: edits.value(field.key) === true, onChange: (on) => update(on) });
    toggleText = compact ? null : h('span', { class: 'veh-switch-state' });
    control = h('div', { class: 'veh-switch' }, toggle.el, toggleText);
  } else {
    input = h('input', {
      class: ['input', 'veh-input', field.kind === 'number' && 'input-number', compact && 'veh-input-compact'],
      id,
      type: 'text',
      name: field.path,
      inputmode: field.kind === 'number' ? 'decimal' : null,
      autocomplete: 'off',
      spellcheck: 'false',
      placeholder: field.allowEmpty ? 'none' : null,
      'aria-label': compact ? labelText(field) : null,
      'aria-describedby': errorId,
      dataset: where(field, false),
    });
    input.value = formatValue(edits.value(field.key));
    input.addEventListener('input', () => update(input.value));
    control = unit && !compact ? h('div', { class: 'input-affix' }, input, h('span', { class: 'input-affix-text', text: field.unit })) : input;
  }

  const el = compact
    ? h('div', { class: 'veh-cell', dataset: where(field, true) }, control, note, error)
    : h('div', { class: 'field veh-field', dataset: where(field, true) },
        h(field.editable && field.kind !== 'boolean' ? 'label' : 'span', { class: 'field-label', for: field.editable && field.kind !== 'boolean' ? id : null },
          field.label, unit && (!field.editable || field.kind === 'boolean') ? [' ', unit] : null),
        control, note, error);

  function update(raw) {
    edits.input(field.key, raw);
    show();
    onEdit?.();
  }

  // The state of the value as the edits hold it: validity and its reason, the
  // marks, and the note: the default when the value differs from it (with a way
  // back to it) and the form the game file will keep.
  function show() {
    const key = field.key;
    const valid = edits.isValid(key);
    const value = edits.value(key);
    if (input) {
      if (valid) input.removeAttribute('aria-invalid');
      else input.setAttribute('aria-invalid', 'true');
      input.title = edits.error(key) ?? '';
    }
    if (toggleText) toggleText.textContent = formatValue(value);
    error.textContent = edits.error(key) ?? '';
    const edited = edits.isEdited(key);
    const status = edits.status(key);
    el.classList.toggle('is-edited', edited);
    el.classList.toggle('is-invalid', !valid);
    el.dataset.status = status;
    const parts = [];
    if (status === 'differs') {
      const def = field.default === null ? 'none' : formatValue(field.default);
      parts.push(h('span', { class: 'veh-default', title: `Default: ${def}` }, h('span', { class: 'veh-default-label', text: compact ? 'def. ' : 'Default ' }), h('span', { class: 'mono', text: def })));
      if (field.editable && !compact && field.default !== null && typeof field.default === typeof field.value) {
        parts.push(h('button', { class: 'veh-use-default', type: 'button', onclick: useDefault }, 'Use default'));
      }
    }
    const stored = valid ? storedForm(value) : null;
    if (stored !== null && edited) parts.push(h('span', { class: 'veh-stored', text: `kept as ${stored}` }));
    replace(note, parts);
    note.hidden = parts.length === 0;
  }

  function useDefault() {
    if (toggle) {
      toggle.input.checked = field.default === true;
      update(field.default === true);
    } else {
      input.value = formatValue(field.default);
      update(input.value);
    }
  }

  show();
  return { el };
}

// The data attributes that say where a value is written.
function where(field, withPath) {
  const data = field.wheel === null ? { scope: 'main' } : { scope: 'wheel', wheel: field.wheel };
  return withPath ? { path: field.path, ...data } : data;
}

function labelText(field) {
  return field.unit ? `${field.label} (${field.unit})` : field.label;
}

// A titled grid of value controls.
export function fieldGroup({ title, id, fields, make, intro }) {
  const headingId = nextId('veh-group');
  return h('section', { class: 'veh-group', dataset: { group: id }, 'aria-labelledby': headingId },
    h('h3', { class: 'veh-group-title', id: headingId, text: title }),
    intro ? h('p', { class: 'veh-group-intro muted small', text: intro }) : null,
    h('div', { class: 'veh-grid' }, fields.map((f) => make(f, false).el)));
}

// A table of value controls: columns [{key, label, unit}], rows [{label, sub?,
// cells: {key: field|null}}]; `extra` adds read-only columns [{label, value(row)}]
// after the row heading. The table scrolls inside its frame.
export function fieldTable({ caption, columns, rows, make, extra = [], className }) {
  return h('div', { class: ['table-wrap', 'veh-table-wrap', className] },
    h('table', { class: 'data-table veh-table' },
      h('caption', { class: 'visually-hidden', text: caption }),
      h('thead', null, h('tr', null,
        h('th', { scope: 'col', text: '' }),
        extra.map((x) => h('th', { scope: 'col', text: x.label })),
        columns.map((c) => h('th', { scope: 'col', class: 'num-cell' }, c.label, c.unit ? h('span', { class: 'veh-unit', text: ` ${c.unit}` }) : null)))),
      h('tbody', null, rows.map((row) => h('tr', null,
        h('th', { scope: 'row', class: 'veh-row-head' },
          h('span', { text: row.label }),
          row.sub ? h('span', { class: 'veh-row-sub mono', text: row.sub }) : null),
        extra.map((x) => h('td', { class: 'veh-extra', text: x.value(row) || '—' })),
        columns.map((c) => h('td', { class: 'num-cell' }, row.cells[c.key] ? make(row.cells[c.key], true).el : h('span', { class: 'muted', text: '—' }))))))));
}
