// Form controls of the Saves screen: whole-number fields with digit grouping,
// switches, selects, tabs and an accessible confirmation dialog. Each field calls
// its onValue only with a valid value, so the edited state never holds a typo.

import { h, replace } from '../../dom.js';
import { icon } from '../../icons.js';
import { formatCount, parseWhole } from './model.js';

let uid = 0;
export const nextId = (prefix) => `${prefix}-${++uid}`;

// A whole number typed with or without digit grouping; shown grouped once the
// field is left. Arrow up/down step by one. `label` makes a labelled field, else
// `ariaLabel` names a bare input (table cells). onValue(n) runs for valid input;
// onValidity(valid) whenever validity changes.
export function numberField({ label, ariaLabel, value = 0, min = null, max = null, onValue, onValidity, prefix, suffix, hint, compact = false, name }) {
  const id = nextId('num');
  const errorId = `${id}-error`;
  const input = h('input', {
    class: ['input', 'input-number', compact && 'input-compact'],
    id,
    name,
    type: 'text',
    inputmode: 'numeric',
    autocomplete: 'off',
    spellcheck: 'false',
    'aria-label': label ? null : ariaLabel,
    'aria-describedby': label ? errorId : null,
  });
  input.value = formatCount(value);
  const error = h('div', { class: 'field-error', id: errorId, role: 'status' });
  let valid = true;
  let current = value;

  const check = () => {
    const n = parseWhole(input.value);
    let problem = null;
    if (n === null) problem = 'Enter a whole number';
    else if (min !== null && n < min) problem = `At least ${formatCount(min)}`;
    else if (max !== null && n > max) problem = `At most ${formatCount(max)}`;
    const nowValid = problem === null;
    if (nowValid) input.removeAttribute('aria-invalid');
    else input.setAttribute('aria-invalid', 'true');
    input.title = problem ?? '';
    error.textContent = label ? problem ?? '' : '';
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
    const n = parseWhole(input.value);
    if (n === null) return;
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
        hint ? h('div', { class: 'field-hint', text: hint }) : null, error)
    : box;
  return {
    el,
    input,
    get valid() {
      return valid;
    },
  };
}

export function textField({ label, value = '', onValue, maxLength, name }) {
  const id = nextId('text');
  const input = h('input', { class: 'input', id, name, type: 'text', autocomplete: 'off', maxlength: maxLength ?? null });
  input.value = value;
  input.addEventListener('input', () => onValue?.(input.value));
  return { el: h('div', { class: 'field' }, h('label', { class: 'field-label', for: id, text: label }), input), input };
}

// A checkbox shown as a switch. `label` is visible; `ariaLabel` alone names a
// bare switch (table cells). `description` is read with it.
export function switchField({ label, ariaLabel, checked = false, disabled = false, onChange, description, title }) {
  const id = nextId('switch');
  const input = h('input', {
    class: 'switch-input',
    type: 'checkbox',
    role: 'switch',
    id,
    disabled,
    'aria-label': label ? null : ariaLabel,
    'aria-describedby': description ? `${id}-desc` : null,
    onchange: () => onChange?.(input.checked),
  });
  input.checked = checked;
  return {
    el: h('label', { class: ['switch', !label && 'switch-bare'], for: id, title: title ?? null },
      input,
      h('span', { class: 'switch-track', 'aria-hidden': 'true' }, h('span', { class: 'switch-thumb' })),
      label ? h('span', { class: 'switch-label', text: label }) : null,
      description ? h('span', { class: 'visually-hidden', id: `${id}-desc`, text: description }) : null),
    input,
  };
}

export function selectField({ label, ariaLabel, options, value, onChange }) {
  const id = nextId('select');
  const select = h('select', { class: 'input select', id, 'aria-label': label ? null : ariaLabel, onchange: () => onChange?.(select.value) },
    options.map((o) => h('option', { value: String(o.value), text: o.label })));
  select.value = String(value);
  return {
    el: label ? h('div', { class: 'field' }, h('label', { class: 'field-label', for: id, text: label }), select) : select,
    select,
  };
}

// Tabs: [{id, label, panel (node), count?}]; arrow keys move between tabs.
// onSelect(id) hears every change.
export function createTabs(tabs, { selected, onSelect, label = 'Sections' } = {}) {
  const base = nextId('tabs');
  const buttons = new Map();
  const panels = new Map();
  const list = h('div', { class: 'tab-list', role: 'tablist', 'aria-label': label });
  for (const tab of tabs) {
    const button = h('button', {
      class: 'tab',
      type: 'button',
      role: 'tab',
      id: `${base}-${tab.id}-tab`,
      'aria-controls': `${base}-${tab.id}`,
      dataset: { tab: tab.id },
      onclick: () => select(tab.id, true),
      onkeydown: (event) => {
        const ids = tabs.map((t) => t.id);
        const at = ids.indexOf(tab.id);
        const to = { ArrowRight: at + 1, ArrowLeft: at - 1, Home: 0, End: ids.length - 1 }[event.key];
        if (to === undefined) return;
        event.preventDefault();
        select(ids[(to + ids.length) % ids.length], true);
      },
    }, h('span', { text: tab.label }), h('span', { class: 'tab-mark', 'aria-hidden': 'true' }));
    buttons.set(tab.id, button);
    list.append(button);
    panels.set(tab.id, h('div', { class: 'tab-panel', role: 'tabpanel', id: `${base}-${tab.id}`, 'aria-labelledby': button.id, tabindex: '0' }, tab.panel));
  }
  let current = null;
  function select(id, focus = false) {
    if (!buttons.has(id)) id = tabs[0].id;
    current = id;
    for (const [tabId, button] of buttons) {
      const on = tabId === id;
      button.setAttribute('aria-selected', String(on));
      button.tabIndex = on ? 0 : -1;
      panels.get(tabId).hidden = !on;
    }
    if (focus) buttons.get(id).focus();
    onSelect?.(id);
  }
  select(selected ?? tabs[0].id);
  return {
    list,
    panels: [...panels.values()],
    select,
    get selected() {
      return current;
    },
    // Marks a tab as holding unsaved edits ('tab-changed') or invalid values ('tab-invalid').
    mark(id, on, className = 'tab-changed') {
      buttons.get(id)?.classList.toggle(className, !!on);
    },
  };
}

// A modal question. Resolves true when the user confirms, false on Cancel, Escape
// or a click outside. Focus returns to where it was.
export function confirmDialog({ title, text, confirmLabel = 'Confirm', cancelLabel = 'Cancel', danger = false, details }) {
  return new Promise((resolve) => {
    const titleId = nextId('dialog-title');
    const textId = nextId('dialog-text');
    const before = document.activeElement;
    const cancel = h('button', { class: 'btn btn-secondary', type: 'button', onclick: () => dialog.close('cancel') }, cancelLabel);
    const confirm = h('button', { class: ['btn', danger ? 'btn-danger' : 'btn-primary'], type: 'button', onclick: () => dialog.close('confirm') }, confirmLabel);
    const dialog = h(
      'dialog',
      { class: 'saves-dialog', 'aria-labelledby': titleId, 'aria-describedby': textId },
      h('div', { class: 'saves-dialog-head' },
        h('span', { class: ['saves-dialog-icon', danger && 'is-danger'] }, icon(danger ? 'alert' : 'info', { size: 20 })),
        h('h2', { class: 'saves-dialog-title', id: titleId, text: title })),
      h('div', { class: 'saves-dialog-text', id: textId }, (Array.isArray(text) ? text : [text]).filter(Boolean).map((t) => h('p', { text: t }))),
      details ?? null,
      h('div', { class: 'saves-dialog-actions' }, cancel, confirm),
    );
    dialog.addEventListener('click', (event) => {
      if (event.target === dialog) dialog.close('cancel'); // the backdrop
    });
    dialog.addEventListener('close', () => {
      dialog.remove();
      if (before && typeof before.focus === 'function' && before.isConnected) before.focus();
      resolve(dialog.returnValue === 'confirm');
    });
    document.body.append(dialog);
    dialog.showModal();
    (danger ? cancel : confirm).focus();
  });
}

// A short inline message ('success' | 'info' | 'warning') that replaces `target`'s content.
export function notice(target, kind, ...content) {
  replace(target, h('div', { class: ['saves-notice', `saves-notice-${kind}`], role: 'status' },
    icon(kind === 'success' ? 'check' : kind === 'warning' ? 'alert' : 'info', { size: 18 }),
    h('div', { class: 'saves-notice-text' }, content)));
}
