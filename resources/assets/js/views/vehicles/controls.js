// Controls of the vehicle page: one value of the vehicle (a number or text
// input, a choice list for settings of fixed codes, or a switch for on/off
// values) with its unit, its default, the reason beside it when it is refused
// or unusual, and the marks for "differs from the default" and "edited"; a
// grid of such values and a table whose cells are values. A control writes
// what is typed into the vehicle's edits (VehicleEdits) and shows what they hold.

import { h, replace } from '../../dom.js';
import { choiceField, nextId, switchField } from '../../components/controls.js';
import { createFieldNote } from '../../components/field_note.js';
import { formatValue, storedForm } from './model.js';

export const NO_VALUE = 'This vehicle has no such value';

// field: an entry of vehicleFields(); edits: the VehicleEdits it belongs to.
// onEdit() after every change; `compact` is the form for table cells (no
// visible label). Returns {el}.
export function valueControl(field, edits, { onEdit, compact = false } = {}) {
  const id = nextId('veh');
  const unit = field.unit ? h('span', { class: 'veh-unit', text: field.unit }) : null;
  const note = h('div', { class: 'veh-note' });
  const reason = createFieldNote();
  let input = null;
  let toggle = null;
  let toggleText = null;
  let choice = null;

  let control;
  if (!field.editable) {
    const missing = field.value === null;
    control = h('span', {
      class: ['veh-readonly', missing && 'veh-missing', !missing && field.kind !== 'string' && 'mono'],
      id,
      title: missing ? null : 'Shown only; the editor does not change this value',
      text: missing ? (compact ? 'None' : NO_VALUE) : formatValue(field.value),
    });
  } else if (field.kind === 'boolean') {
    toggle = switchField({ ariaLabel: field.label, checked: edits.value(field.key) === true, onChange: (on) => update(on) });
    toggleText = compact ? null : h('span', { class: 'veh-switch-state' });
    control = h('div', { class: 'veh-switch' }, toggle.el, toggleText);
  } else if (field.choices) {
    choice = choiceField({
      id,
      ariaLabel: compact ? labelText(field) : null,
      choices: field.choices,
      value: edits.value(field.key),
      describedBy: reason.id,
      onChange: (value) => update(value),
    });
    choice.select.name = field.path;
    Object.assign(choice.select.dataset, where(field, false));
    control = choice.el;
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
      'aria-describedby': reason.id,
      dataset: where(field, false),
    });
    input.value = formatValue(edits.value(field.key));
    input.addEventListener('input', () => update(input.value));
    // Once left, a valid number is shown as every number is.
    input.addEventListener('blur', () => {
      if (field.kind === 'number' && edits.isValid(field.key)) input.value = formatValue(edits.value(field.key));
    });
    control = unit && !compact ? h('div', { class: 'input-affix' }, input, h('span', { class: 'input-affix-text', text: field.unit })) : input;
  }

  const labelled = field.editable && field.kind !== 'boolean';
  const el = compact
    ? h('div', { class: 'veh-cell', dataset: where(field, true) }, control, reason.el, note)
    : h('div', { class: 'field veh-field', dataset: where(field, true) },
        h(labelled ? 'label' : 'span', { class: 'field-label', for: labelled ? id : null },
          field.label, unit && (!field.editable || field.kind === 'boolean') && field.value !== null ? [' ', unit] : null),
        control, reason.el, note);

  function update(raw) {
    edits.input(field.key, raw);
    show();
    onEdit?.();
  }

  // The state of the value as the edits hold it: the reason beside it, the
  // marks, and the note: the default when the value differs from it (with a
  // way back to it) and the form the game file will keep.
  function show() {
    const key = field.key;
    const value = edits.value(key);
    if (field.editable) reason.show({ error: edits.error(key), warning: edits.warning(key) }, input ?? choice?.select ?? null);
    if (toggleText) toggleText.textContent = formatValue(value);
    const edited = edits.isEdited(key);
    const status = edits.status(key);
    el.classList.toggle('is-edited', edited);
    el.classList.toggle('is-invalid', !edits.isValid(key));
    el.dataset.status = status;
    const parts = [];
    if (status === 'differs') {
      const def = field.default === null ? 'none' : field.choices?.find((c) => c.value === field.default)?.label ?? formatValue(field.default);
      parts.push(h('span', { class: 'veh-default', title: `Default: ${def}` }, h('span', { class: 'veh-default-label', text: 'Default ' }), h('span', { class: 'mono', text: def })));
      if (field.editable && !compact && field.default !== null && typeof field.default === typeof field.value) {
        parts.push(h('button', { class: 'veh-use-default', type: 'button', onclick: useDefault }, 'Use default'));
      }
    }
    const stored = edits.isValid(key) ? storedForm(value) : null;
    if (stored !== null && edited) parts.push(h('span', { class: 'veh-stored', text: `kept as ${formatValue(stored)}` }));
    replace(note, parts);
    note.hidden = parts.length === 0;
  }

  function useDefault() {
    if (toggle) {
      toggle.input.checked = field.default === true;
      update(field.default === true);
    } else if (choice) {
      choice.setValue(field.default);
      update(field.default);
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
// after the row heading. A cell the vehicle has no value for shows "—",
// explained under the table. The table scrolls inside its frame.
export function fieldTable({ caption, columns, rows, make, extra = [], className }) {
  const missing = rows.some((row) => columns.some((c) => !row.cells[c.key]));
  return h('div', { class: ['veh-table-block', className] },
    h('div', { class: 'table-wrap veh-table-wrap' },
      h('table', { class: 'data-table veh-table' },
        h('caption', { class: 'visually-hidden', text: caption }),
        h('thead', null, h('tr', null,
          h('th', { scope: 'col', text: '' }),
          extra.map((x) => h('th', { scope: 'col', text: x.label })),
          columns.map((c) => h('th', { scope: 'col', class: 'num-cell' }, c.label, c.unit && c.unit !== 'times' ? h('span', { class: 'veh-unit', text: ` ${c.unit}` }) : null)))),
        h('tbody', null, rows.map((row) => h('tr', null,
          h('th', { scope: 'row', class: 'veh-row-head' },
            h('span', { text: row.label }),
            row.sub ? h('span', { class: 'veh-row-sub mono', text: row.sub }) : null),
          extra.map((x) => h('td', { class: 'veh-extra', text: x.value(row) || '—' })),
          columns.map((c) => h('td', { class: 'num-cell' },
            row.cells[c.key] ? make(row.cells[c.key], true).el : h('span', { class: 'muted', title: NO_VALUE, text: '—' })))))))),
    missing ? h('p', { class: 'veh-table-note muted small', text: `— ${NO_VALUE.charAt(0).toLowerCase()}${NO_VALUE.slice(1)}.` }) : null);
}
