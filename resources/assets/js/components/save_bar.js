// The pieces of saving that the editor flow (item_editor.js) puts together: the
// bar under the edits (status, back-up switch, Discard and Save), the questions
// before edits are dropped and the save result. The editors give the texts.

import { h, replace } from '../dom.js';
import { icon } from '../icons.js';
import { badge } from './ui.js';
import { checkField, confirmDialog } from './controls.js';

// backup: {label, title?, checked, onChange(checked)}; saveLabel: the Save
// button's text; onDiscard(); onSave(saveButton, errorSlot).
// update({invalid, dirty, saving, count?}) shows the state; `count`, when given,
// is the number of changed values.
export function createSaveBar({ backup, saveLabel, onDiscard, onSave }) {
  const status = h('div', { class: 'save-bar-status', role: 'status' });
  const error = h('div', { class: 'save-bar-error' });
  const discard = h('button', { class: 'btn btn-secondary', type: 'button', onclick: onDiscard }, 'Discard changes');
  const save = h('button', { class: 'btn btn-primary', type: 'button', onclick: () => onSave(save, error) }, icon('save', { size: 16 }), saveLabel);
  const el = h('div', { class: 'save-bar' },
    error,
    h('div', { class: 'save-bar-row' },
      status,
      checkField(backup).el,
      h('div', { class: 'save-bar-actions' }, discard, save)));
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
// then `body`.
export function saveResult({ title, backupLine, onClose }, ...body) {
  const close = h('button', { class: 'icon-button', type: 'button', 'aria-label': 'Close the save result', onclick: onClose }, icon('close', { size: 16 }));
  return h('section', { class: 'save-result', 'aria-label': 'Save result' },
    h('header', { class: 'save-result-head' },
      h('span', { class: 'save-result-icon' }, icon('check', { size: 18 })),
      h('div', { class: 'save-result-text' },
        h('div', { class: 'save-result-title', text: title }),
        h('div', { class: 'save-result-backup muted' }, backupLine)),
      close),
    body);
}
