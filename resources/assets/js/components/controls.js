// Form controls and messages shared by the screens: switches, checkboxes,
// selects, choice lists of codes, list search boxes, tabs, an accessible
// confirmation dialog and inline notices. Ids come from one counter, so
// controls of different screens never share one.

import { h, replace } from '../dom.js';
import { icon } from '../icons.js';

let uid = 0;
export const nextId = (prefix) => `${prefix}-${++uid}`;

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

// A checkbox with its label (text or nodes).
export function checkField({ label, checked = false, title, onChange }) {
  const id = nextId('check');
  const input = h('input', { type: 'checkbox', id, onchange: () => onChange?.(input.checked) });
  input.checked = checked;
  return { el: h('label', { class: 'check', for: id, title }, input, typeof label === 'string' ? h('span', { text: label }) : label), input };
}

// The search box above a list: every word must occur in an item's name or id
// (matchesQuery). Its text is kept in prefs.query, so that a list drawn again
// stays filtered; onSearch() after every change.
export function searchField({ ariaLabel, prefs, onSearch }) {
  const input = h('input', {
    class: 'input search-input',
    type: 'search',
    placeholder: 'Search by name or id',
    'aria-label': ariaLabel,
    oninput: () => {
      prefs.query = input.value;
      onSearch();
    },
  });
  input.value = prefs.query ?? '';
  return input;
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

// A choice among the fixed values a setting takes (the game's codes): each
// listed by its readable label, the chosen one's code shown small beside the
// list. choices: [{value, label}]; a `value` outside them stays listed as it
// stands ("AWD_CUSTOM"), so a value the file already holds is never lost.
// `label` makes a labelled field, else `ariaLabel` names the bare list (table
// cells). onChange(value) after every choice. Returns {el, select, setValue}.
export function choiceField({ label, ariaLabel, choices, value, onChange, id = nextId('choice'), describedBy }) {
  const listed = choices.some((c) => c.value === value) || value === null || value === undefined
    ? choices
    : [...choices, { value, label: value }];
  const code = h('span', { class: 'choice-code mono', 'aria-hidden': 'true' });
  const select = h('select', {
    class: 'input select choice-select',
    id,
    'aria-label': label ? null : ariaLabel,
    'aria-describedby': describedBy ?? null,
    onchange: () => {
      showCode();
      onChange?.(select.value);
    },
  }, listed.map((c) => h('option', { value: String(c.value), text: c.label })));
  const showCode = () => {
    const chosen = listed.find((c) => String(c.value) === select.value);
    code.textContent = chosen && chosen.label !== chosen.value ? chosen.value : '';
  };
  const setValue = (v) => {
    select.value = String(v);
    showCode();
  };
  setValue(value);
  const row = h('div', { class: 'choice-field' }, select, code);
  return {
    el: label ? h('div', { class: 'field' }, h('label', { class: 'field-label', for: id, text: label }), row) : row,
    select,
    setValue,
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
  function select(id, focus = false) {
    if (!buttons.has(id)) id = tabs[0].id;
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
      { class: 'dialog', 'aria-labelledby': titleId, 'aria-describedby': textId },
      h('div', { class: 'dialog-head' },
        h('span', { class: ['dialog-icon', danger && 'is-danger'] }, icon(danger ? 'alert' : 'info', { size: 20 })),
        h('h2', { class: 'dialog-title', id: titleId, text: title })),
      h('div', { class: 'dialog-text', id: textId }, (Array.isArray(text) ? text : [text]).filter(Boolean).map((t) => h('p', { text: t }))),
      details ?? null,
      h('div', { class: 'dialog-actions' }, cancel, confirm),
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
  replace(target, h('div', { class: ['notice', `notice-${kind}`], role: 'status' },
    icon(kind === 'success' ? 'check' : kind === 'warning' ? 'alert' : 'info', { size: 18 }),
    h('div', { class: 'notice-text' }, content)));
}
