// Choosing a configuration or snapshot file: the window's open-file dialog,
// or, where the page has no window bridge (a plain browser), a dialog with a
// path field. Also the question for the optional note of an export.

import { h } from '../../dom.js';
import { hasBridge, pickFile } from '../../bridge.js';
import { confirmDialog, nextId } from '../../components/controls.js';

const FILE_TYPES = ['Configuration and snapshot files (*.json)'];

// A dialog with one text field; resolves with its trimmed text, or null when
// cancelled. Enter in the field confirms.
async function askText({ title, text, label, placeholder, confirmLabel, name }) {
  const id = nextId('ask');
  const input = h('input', { class: 'input', id, name, type: 'text', spellcheck: 'false', autocomplete: 'off', placeholder });
  input.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      input.closest('dialog')?.close('confirm');
    }
  });
  const field = h('div', { class: 'field dialog-field' }, h('label', { class: 'field-label', for: id, text: label }), input);
  const answer = confirmDialog({ title, text, confirmLabel, details: field });
  input.focus();
  return (await answer) ? input.value.trim() : null;
}

// Resolves with the chosen file's path, or null.
export async function chooseFile({ title = 'Import a configuration' } = {}) {
  if (hasBridge()) {
    const paths = await pickFile(FILE_TYPES);
    return paths ? paths[0] : null;
  }
  const path = await askText({
    title,
    text: 'Enter the full path of a configuration or snapshot file (.json).',
    label: 'File path',
    placeholder: 'C:\\Users\\…\\my_tune.json',
    confirmLabel: 'Open',
    name: 'file_path',
  });
  return path || null;
}

// Resolves with the note (may be empty), or null when cancelled.
export function askExportNote(vehicleName, { unsaved = false } = {}) {
  return askText({
    title: 'Export configuration',
    text: [
      `The loaded values of ${vehicleName} are saved as a configuration file that you can share or apply again.`,
      unsaved ? 'Changes you have not saved yet are not part of it.' : null,
    ],
    label: 'Note (optional)',
    placeholder: 'For example: mud run',
    confirmLabel: 'Export',
    name: 'author_note',
  });
}
