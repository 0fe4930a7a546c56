// The pieces of saving that the editor flow (item_editor.js) puts together: the
// bar under the edits (status, back-up switch, Discard and Save), the questions
// before edits are dropped and the save result. The bar's words are the same
// in every editor (SAVE_WORDS); notifications never cover it.

import { h, replace } from '../dom.js';
import { icon } from '../icons.js';
import { keepToastsClear } from '../toast.js';
import { badge } from './ui.js';
import { checkField, confirmDialog } from './controls.js';

// One wording for one thing, in every editor.
export const SAVE_WORDS = {
  save: 'Save changes',
  discard: 'Discard changes',
  backup: 'Back up before saving',
  unsaved: 'Unsaved changes',
  none: 'No unsaved changes',
  check: 'Check the marked fields',
};

const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;

// backup: {title?, checked, onChange(checked)}: the back-up switch (its label
// is SAVE_WORDS.backup); onDiscard(); onSave(saveButton, errorSlot).
// update({invalid, warnings?, dirty, saving, count?}) shows the state: `count`,
// when given, is the number of changed values, `warnings` the number of
// values that are allowed but unusual.
export function createSaveBar({ backup, onDiscard, onSave }) {
  const status = h('div', { class: 'save-bar-status', role: 'status' });
  const error = h('div', { class: 'save-bar-error' });
  const discard = h('button', { class: 'btn btn-secondary', type: 'button', onclick: onDiscard }, SAVE_WORDS.discard);
  const save = h('button', { class: 'btn btn-primary', type: 'button', onclick: () => onSave(save, error) }, icon('save', { size: 16 }), SAVE_WORDS.save);
  const el = h('div', { class: 'save-bar' },
    error,
    h('div', { class: 'save-bar-row' },
      status,
      checkField({ ...backup, label: SAVE_WORDS.backup }).el,
      h('div', { class: 'save-bar-actions' }, discard, save)));
  keepToastsClear(el);
  return {
    el,
    update({ invalid, warnings = 0, dirty, saving, count }) {
      el.classList.toggle('is-dirty', dirty);
      const unusual = warnings > 0 ? h('span', { class: 'save-bar-warning', text: plural(warnings, 'unusual value', 'unusual values') }) : null;
      if (invalid > 0) {
        replace(status, badge(SAVE_WORDS.check, 'danger'),
          h('span', { class: 'muted', text: `${plural(invalid, 'value is', 'values are')} not valid` }));
      } else if (dirty) {
        replace(status, badge(SAVE_WORDS.unsaved, 'warning'),
          count === undefined ? null : h('span', { class: 'muted', text: `${plural(count, 'value', 'values')} changed` }),
          unusual);
      } else {
        replace(status, h('span', { class: 'muted', text: SAVE_WORDS.none }));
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
    confirmLabel: SAVE_WORDS.discard,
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
