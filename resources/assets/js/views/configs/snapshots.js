// The snapshots card: "Save snapshot" with an optional note (then how many
// vehicles and changes it holds), every snapshot file with its counts and
// Apply, and "Reset every vehicle to defaults" behind a confirmation. Applying
// and resetting run as a stream that the progress panel shows.

import { h, replace } from '../../dom.js';
import { icon } from '../../icons.js';
import { createProgress } from '../../progress.js';
import { showToast, toastError } from '../../toast.js';
import { errorBox } from '../../components/error_box.js';
import { badge, card, emptyState, skeleton } from '../../components/ui.js';
import { confirmDialog, nextId, notice } from '../../components/controls.js';
import { applySnapshotStream, listSnapshots, openSnapshotFolder, readConfigFile, requestAutosave, saveSnapshot } from './api.js';
import { AUTOSAVE_NOTE, formatCreated, plural, snapshotCounts, snapshotNote, unsafeValues } from './model.js';

// onChanged(): after a save, apply or reset (the autosave line may differ).
export function createSnapshots({ signal, onChanged }) {
  const noteId = nextId('snap-note');
  const note = h('input', { class: 'input', id: noteId, name: 'snapshot_note', type: 'text', autocomplete: 'off', placeholder: 'For example: before the update' });
  const saveButton = h('button', { class: 'btn btn-primary', type: 'submit' }, icon('save', { size: 16 }), 'Save snapshot');
  const saveResult = h('div', { class: 'snap-save-result' });
  const form = h('form', { class: 'snap-save', 'aria-label': 'Save a snapshot', onsubmit: (e) => {
    e.preventDefault();
    save();
  } },
  h('div', { class: 'field snap-note-field' }, h('label', { class: 'field-label', for: noteId, text: 'Note (optional)' }), note),
  saveButton);
  const operation = h('div', { class: 'snap-operation', id: 'snap-operation' });
  const body = h('div', { class: 'snap-list-body' }, skeleton(3));
  const resetButton = h('button', { class: 'btn btn-danger btn-sm', type: 'button', onclick: reset }, 'Reset every vehicle to defaults');
  const folderButton = h('button', { class: 'btn btn-secondary btn-sm', type: 'button', onclick: openFolder }, icon('folder', { size: 16 }), 'Open folder');
  const el = card({ title: 'Editor snapshots', iconName: 'save', className: 'snap-card', id: 'snap-card', actions: [folderButton, resetButton] },
    h('p', { class: 'muted small snap-intro', text: 'A snapshot keeps every vehicle value you changed, for all vehicles at once, so that you can write them all back later.' }),
    form, saveResult, operation, body);
  let busy = false;

  async function refresh() {
    let answer;
    try {
      answer = await listSnapshots(signal);
    } catch (error) {
      if (error?.name === 'AbortError') return;
      replace(body, errorBox(error, { title: 'The snapshots could not be listed', onRetry: refresh }));
      return;
    }
    const rows = Array.isArray(answer?.snapshots) ? answer.snapshots : [];
    if (rows.length === 0) {
      replace(body, emptyState({ compact: true, iconName: 'save', title: 'No snapshots yet', text: 'Save one above; the autosave appears here after your first vehicle save.' }));
      return;
    }
    replace(body, h('div', { class: 'table-wrap' },
      h('table', { class: 'data-table snap-table' },
        h('caption', { class: 'visually-hidden', text: 'Editor snapshots' }),
        h('thead', null, h('tr', null,
          h('th', { scope: 'col', text: 'Created' }),
          h('th', { scope: 'col', text: 'Note' }),
          h('th', { scope: 'col', class: 'num-cell', text: 'Vehicles' }),
          h('th', { scope: 'col', class: 'num-cell', text: 'Changes' }),
          h('th', { scope: 'col' }, h('span', { class: 'visually-hidden', text: 'Actions' })))),
        h('tbody', null, rows.map((r) => h('tr', { class: 'snap-row', dataset: { filename: r.filename } },
          h('th', { scope: 'row', class: 'nowrap' }, h('div', { text: formatCreated(r.created) || '—' }), h('div', { class: 'muted small mono', text: r.filename })),
          h('td', null, r.author_note === AUTOSAVE_NOTE ? badge('Autosave', 'info') : snapshotNote(r.author_note) || '—'),
          h('td', { class: 'num-cell', text: String(r.vehicle_count ?? 0) }),
          h('td', { class: 'num-cell', text: String(r.total_changes ?? 0) }),
          h('td', { class: 'cfg-row-actions' },
            h('button', { class: 'btn btn-secondary btn-sm', type: 'button', disabled: !(r.vehicle_count > 0), onclick: () => applyFile(r) }, 'Apply'))))))));
  }

  async function save() {
    if (busy) return;
    busy = true;
    saveButton.disabled = true;
    replace(saveResult);
    try {
      const answer = await saveSnapshot(note.value.trim(), signal);
      note.value = '';
      const box = h('div');
      notice(box, 'success', h('strong', { text: `Snapshot saved: ${plural(answer.vehicle_count, 'vehicle')}, ${plural(answer.total_changes, 'change')}` }),
        h('div', { class: 'muted mono small', text: answer.filename }));
      replace(saveResult, box.firstChild);
      await refresh();
      onChanged?.();
    } catch (error) {
      if (error?.name === 'AbortError') return;
      replace(saveResult, errorBox(error, { title: 'The snapshot was not saved' }));
    } finally {
      busy = false;
      saveButton.disabled = false;
    }
  }

  // Runs the apply stream in the panel; `vehicles` null resets every vehicle.
  async function run({ title, vehicles, reset }) {
    busy = true;
    resetButton.disabled = true;
    const progress = createProgress({
      title,
      describeItem: (e) => (e.skipped ? `${e.vid} is not in the game pak, skipped` : `${reset ? 'Reset' : 'Wrote'} ${e.vid}`),
    });
    replace(operation, progress.el);
    try {
      const last = await progress.run((deliver) => applySnapshotStream({ vehicles, reset }, deliver, signal));
      if (last?.type === 'done') {
        showToast({ kind: 'success', title: last.message });
        // After a reset the autosave keeps the edits, so they can be re-applied.
        if (!reset) requestAutosave();
        onChanged?.();
      }
      return last;
    } finally {
      busy = false;
      resetButton.disabled = false;
    }
  }

  // Applies a snapshot object (as read from a file) after asking.
  async function applySnapshot(snapshot, label) {
    if (busy) return;
    const counts = snapshotCounts(snapshot);
    const unsafe = Object.values(snapshot?.vehicles ?? {}).some((v) => unsafeValues(v).length > 0);
    const ok = await confirmDialog({
      title: 'Apply this snapshot?',
      text: [
        `${label} holds ${plural(counts.vehicles, 'vehicle')} with ${plural(counts.changes, 'change')}. Their values are written into the game pak in one go.`,
        unsafe ? 'It holds text that cannot be written into the game’s files; the editor will refuse it.' : 'No vehicle backup is made for a snapshot; save a snapshot first if you want to come back to the values you have now.',
      ],
      confirmLabel: 'Apply snapshot',
    });
    if (!ok) return;
    await run({ title: 'Applying the snapshot', vehicles: snapshot?.vehicles ?? {}, reset: false });
  }

  async function applyFile(r) {
    try {
      const answer = await readConfigFile(r.path, signal);
      await applySnapshot(answer?.config, r.author_note === AUTOSAVE_NOTE ? 'The autosave' : r.filename);
    } catch (error) {
      toastError(error);
    }
  }

  async function reset() {
    if (busy) return;
    const ok = await confirmDialog({
      title: 'Reset every vehicle to its defaults?',
      text: [
        'Every vehicle’s values, wheels and engine sound set go back to the defaults in one rewrite of the game pak. No vehicle backup is made.',
        'The last autosave is kept, so “Re-apply my edits” can bring your edits back; save a snapshot first to keep them for good.',
      ],
      confirmLabel: 'Reset every vehicle',
      danger: true,
    });
    if (!ok) return;
    await run({ title: 'Resetting every vehicle to its defaults', vehicles: null, reset: true });
  }

  async function openFolder() {
    try {
      await openSnapshotFolder(signal);
      showToast({ kind: 'success', title: 'The snapshots folder was opened in the file browser' });
    } catch (error) {
      toastError(error);
    }
  }

  refresh();
  return { el, refresh, applySnapshot };
}
