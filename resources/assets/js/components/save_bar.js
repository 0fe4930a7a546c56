// The frame the editors share around saving: the bar under the edits (status,
// back-up switch, Discard and Save), the questions before edits are dropped and
// the head of the save result. Each editor keeps its own texts, ids and classes.

import { h, replace } from '../dom.js';
import { icon } from '../icons.js';
import { badge } from './ui.js';
import { confirmDialog } from './controls.js';

// className: the bar's classes; backup: {id, label, title?, checked, onChange(checked)};
// saveLabel: the Save button's text; onDiscard(); onSave(saveButton, errorSlot).
// update({invalid, dirty, saving, count?}) shows the state; `count`, when given,
// is the number of changed values.
export function createSaveBar({ className, backup, saveLabel, onDiscard, onSave }) {
  const status = h('div', { class: 'saves-bar-status', role: 'status' });
  const error = h('div', { class: 'saves-bar-error' });
  const box = h('input', { type: 'checkbox', id: backup.id, onchange: () => backup.onChange(box.checked) });
  box.checked = backup.checked;
  const discard = h('button', { class: 'btn btn-secondary', type: 'button', onclick: onDiscard }, 'Discard changes');
  const save = h('button', { class: 'btn btn-primary', type: 'button', onclick: () => onSave(save, error) }, icon('save', { size: 16 }), saveLabel);
  const el = h('div', { class: className },
    error,
    h('div', { class: 'saves-bar-row' },
      status,
      h('label', { class: 'saves-check', for: backup.id, title: backup.title }, box, h('span', { text: backup.label })),
      h('div', { class: 'saves-bar-actions' }, discard, save)));
  return {
    el,
    update({ invalid, dirty, saving, count }) {
      el.classList.toggle('is-dirty', dirty);
      if (invalid > 0) {
        replace(status, badge('Check the marked fields', 'danger'),
          h('span', { class: 'muted', text: `${invalid} ${invalid === 1 ? 'value is' : 'values are'} not valid` }));
      } else if (dirty) {
        replace(status, badge('Unsaved changes', 'warning'),
          count === undefined ? null : h('span', { class: 'muted', text: `${count} ${count === 1 ? 'value' : 'values'} changed` }));
      } else {
        replace(status, h('span', { class: 'muted', text: 'No unsaved changes' }));
      }
      save.disabled = saving || !dirty || invalid > 0;
      discard.disabled = saving || !dirty;
    },
  };
}

export function confirmDiscard(name) {
  return confirmDialog({
    title: 'Discard your changes?',
    text: `The values of ${name} go back to how they were loaded.`,
    confirmLabel: 'Discard changes',
    danger: true,
  });
}

export function confirmReload(name) {
  return confirmDialog({
    title: 'Discard your changes?',
    text: `Loading ${name} again drops the changes you have not saved.`,
    confirmLabel: 'Discard and reload',
    danger: true,
  });
}

// The result of a save: a closable head with the title and the backup line,
// then `body`. className / titleClass add to the shared classes.
export function saveResult({ className, titleClass, title, backupLine, closeLabel, onClose }, ...body) {
  const close = h('button', { class: 'icon-button', type: 'button', 'aria-label': closeLabel, onclick: onClose }, icon('close', { size: 16 }));
  return h('section', { class: ['saves-result', className], 'aria-label': 'Save result' },
    h('header', { class: 'saves-result-head' },
      h('span', { class: 'saves-result-icon' }, icon('check', { size: 18 })),
      h('div', { class: 'saves-result-text' },
        h('div', { class: ['saves-result-title', titleClass], text: title }),
        h('div', { class: 'saves-result-backup muted' }, backupLine)),
      close),
    body);
}
