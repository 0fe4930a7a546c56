// One mod's card: icon, name, description, its settings (sliders with the
// value and unit, number fields with their range, switches, preset buttons),
// what blocks it, and Enable, or Apply changes, Discard and Disable once it is
// enabled. The card shows its model (model.js); the page runs the actions.

import { h, replace } from '../../dom.js';
import { icon } from '../../icons.js';
import { nextId, switchField } from '../../components/controls.js';
import { badge } from '../../components/ui.js';
import { errorBox } from '../../components/error_box.js';
import { createFieldNote } from '../../components/field_note.js';
import { formatNumber } from '../../numbers.js';
import { modIcon } from './mod_icons.js';
import {
  applyPreset, cardState, changedKeys, discardEdits, formatValue, isWhole, matchingPreset, presetsOf,
  problemOf, setValue, valueProperties,
} from './model.js';

const STATE_BADGES = {
  enabled: ['Enabled', 'success'],
  blocked: ['Blocked', 'warning'],
  unsupported: ['Not in this build', 'neutral'],
};

// model: createModModel(); context() gives {pakFound, busy}; onAction(kind)
// with kind 'enable' | 'apply' | 'disable'. Returns {el, update, setBusy, showError}.
export function createModCard(model, { context, onAction }) {
  const mod = model.mod;
  const titleId = nextId('bm-title');
  const badgeSlot = h('span', { class: 'bm-card-badge' });
  const note = h('div', { class: 'bm-card-note', role: 'note' });
  const busyEl = h('div', { class: 'bm-card-busy' });
  const errorSlot = h('div', { class: 'bm-card-error' });
  const changes = h('span', { class: 'bm-card-changes muted', role: 'status' });

  const buttons = {
    enable: h('button', { class: 'btn btn-primary btn-sm', type: 'button', onclick: () => onAction('enable') }, icon('check', { size: 16 }), 'Enable'),
    apply: h('button', { class: 'btn btn-primary btn-sm', type: 'button', onclick: () => onAction('apply') }, icon('save', { size: 16 }), 'Apply changes'),
    discard: h('button', { class: 'btn btn-secondary btn-sm', type: 'button', onclick: () => discard() }, 'Discard'),
    disable: h('button', { class: 'btn btn-secondary btn-sm', type: 'button', onclick: () => onAction('disable') }, 'Disable'),
  };

  const controls = new Map(); // key -> {inputs, show()}
  let busyHere = false; // this card's rewrite runs: its values are being written
  const presetButtons = presetsOf(mod).map((preset) =>
    h('button', {
      class: 'btn btn-secondary btn-sm bm-preset',
      type: 'button',
      'aria-pressed': 'false',
      dataset: { preset: preset.name },
      onclick: () => {
        applyPreset(model, preset);
        changed();
      },
    }, preset.name));
  const presetGroup = mod.properties?.find((p) => p?.type === 'preset_buttons');

  const props = valueProperties(mod);
  const el = h('section', { class: 'card bm-card', dataset: { mod: mod.id }, 'aria-labelledby': titleId },
    h('header', { class: 'bm-card-head' },
      h('span', { class: 'bm-card-icon' }, modIcon(mod.icon)),
      h('div', { class: 'bm-card-heading' },
        h('h3', { class: 'bm-card-title', id: titleId, text: mod.name }),
        badgeSlot)),
    h('p', { class: 'bm-card-desc', text: mod.description }),
    presetButtons.length
      ? h('div', { class: 'bm-presets', role: 'group', 'aria-label': presetGroup?.label || 'Presets' },
          h('span', { class: 'bm-presets-label', text: presetGroup?.label || 'Presets' }), presetButtons)
      : null,
    props.length ? h('div', { class: 'bm-props' }, props.map((p) => propertyField(p))) : null,
    note,
    busyEl,
    errorSlot,
    h('footer', { class: 'bm-card-actions' }, changes, buttons.discard, buttons.apply, buttons.disable, buttons.enable));

  function propertyField(prop) {
    const id = nextId('bm-prop');
    const rangeId = `${id}-range`;
    const field = h('div', { class: ['field', 'bm-field', `bm-field-${prop.type}`], dataset: { key: prop.key } });

    if (prop.type === 'toggle') {
      const toggle = switchField({ label: prop.label, checked: model.values[prop.key] === true, onChange: (on) => {
        setValue(model, prop.key, on);
        changed();
      } });
      field.append(toggle.el);
      controls.set(prop.key, { inputs: [toggle.input], show: () => { toggle.input.checked = model.values[prop.key] === true; } });
      return field;
    }

    const label = h('label', { class: 'field-label', for: id, text: prop.label });
    if (prop.type === 'slider') {
      const output = h('output', { class: 'bm-value', for: id });
      const range = h('input', {
        class: 'bm-range', type: 'range', id, name: prop.key,
        min: String(prop.min), max: String(prop.max), step: String(prop.step),
      });
      range.addEventListener('input', () => {
        setValue(model, prop.key, range.value);
        changed();
      });
      field.append(
        h('div', { class: 'bm-field-head' }, label, output),
        range,
        h('div', { class: 'bm-range-ends muted', 'aria-hidden': 'true' },
          h('span', { text: formatValue(prop, prop.min) }), h('span', { text: formatValue(prop, prop.max) })));
      controls.set(prop.key, {
        inputs: [range],
        show: () => {
          const value = model.values[prop.key];
          if (Number(range.value) !== value) range.value = String(value);
          const text = formatValue(prop, value);
          output.textContent = text;
          range.setAttribute('aria-valuetext', text);
        },
      });
      return field;
    }

    // A number field: typed as every screen takes numbers, checked against its range.
    const unit = typeof prop.unit === 'string' ? prop.unit : '';
    const fieldNote = createFieldNote();
    const input = h('input', {
      class: 'input input-number bm-number', type: 'text', id, name: prop.key,
      inputmode: isWhole(prop) ? 'numeric' : 'decimal', autocomplete: 'off', spellcheck: 'false',
      'aria-describedby': `${fieldNote.id} ${rangeId}`,
    });
    input.addEventListener('input', () => {
      setValue(model, prop.key, input.value);
      changed({ typing: prop.key });
    });
    const affix = unit
      ? h('div', { class: 'input-affix' }, unit === '$' ? h('span', { class: 'input-affix-text', text: unit }) : null, input,
          unit !== '$' ? h('span', { class: 'input-affix-text', text: unit }) : null)
      : input;
    field.append(label, affix, fieldNote.el,
      h('div', { class: 'bm-range-ends muted', id: rangeId, text: `${formatValue(prop, prop.min)} to ${formatValue(prop, prop.max)}` }));
    controls.set(prop.key, {
      inputs: [input],
      show: ({ typing } = {}) => {
        const value = model.values[prop.key];
        // What the user is typing stays as typed; values set otherwise are shown as every screen shows numbers.
        if (typing !== prop.key) input.value = Number.isFinite(value) ? formatNumber(value) : input.value;
        const problem = problemOf(model, prop.key);
        fieldNote.show({ error: problem || null }, input);
      },
    });
    return field;
  }

  function discard() {
    discardEdits(model);
    replace(errorSlot);
    changed();
  }

  function changed(how) {
    update(how);
  }

  function update(how) {
    const ctx = context();
    const s = cardState(model, ctx);
    el.dataset.state = s.state;
    const [text, kind] = STATE_BADGES[s.state] ?? [null, null];
    replace(badgeSlot, text ? badge(text, kind) : null);

    for (const control of controls.values()) {
      control.show(how);
      for (const input of control.inputs) input.disabled = busyHere;
    }
    const preset = matchingPreset(model);
    for (const b of presetButtons) b.setAttribute('aria-pressed', String(b.dataset.preset === preset?.name));
    for (const b of presetButtons) b.disabled = ctx.busy;

    if (s.state === 'blocked' || s.state === 'no-pak') {
      replace(note, h('div', { class: ['bm-note', `bm-note-${s.state}`] }, icon(s.state === 'blocked' ? 'alert' : 'info', { size: 16 }), h('span', { text: s.reason })));
    } else {
      replace(note);
    }

    const enabled = s.state === 'enabled';
    buttons.enable.hidden = enabled;
    buttons.enable.disabled = !s.canEnable;
    buttons.enable.title = s.reason;
    buttons.apply.hidden = !enabled || !s.dirty;
    buttons.apply.disabled = !s.canApply;
    buttons.discard.hidden = !s.dirty;
    buttons.discard.disabled = !s.canDiscard;
    buttons.disable.hidden = !enabled;
    buttons.disable.disabled = !s.canDisable;
    const n = changedKeys(model).length;
    changes.textContent = enabled && n > 0 ? `${n} ${n === 1 ? 'setting' : 'settings'} changed` : '';
  }

  // While this card's rewrite runs: a bar that says so.
  function setBusy(text) {
    busyHere = Boolean(text);
    update();
    if (!text) {
      replace(busyEl);
      el.removeAttribute('aria-busy');
      return;
    }
    el.setAttribute('aria-busy', 'true');
    replace(errorSlot);
    replace(busyEl, h('div', { class: 'progress bm-busy', dataset: { state: 'running', determinate: 'false' } },
      h('div', { class: 'progress-head' }, h('span', { class: 'progress-icon' }), h('div', { class: 'progress-title', text })),
      h('div', { class: 'progress-bar', role: 'progressbar', 'aria-label': text }, h('div', { class: 'progress-fill' }))));
  }

  function showError(error, title) {
    replace(errorSlot, error ? errorBox(error, { title }) : null);
  }

  update();
  return { el, update, setBusy, showError, model };
}
