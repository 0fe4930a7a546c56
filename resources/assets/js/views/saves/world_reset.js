// World resets of the open slot: make chosen maps unexplored again, or put
// their ground back as the map started (ruts and dug ground, raised ground).
// These change the slot's per-map files, not the save itself, so a backup
// named for the reset comes first by default and the resets are written into
// its change log. After a reset the maps' marks are drawn again.

import { h, replace } from '../../dom.js';
import { icon } from '../../icons.js';
import { showToast } from '../../toast.js';
import { appendChangelog, backUpSlot, clearFog, resetMapFiles } from './api.js';
import { errorBox } from '../../components/error_box.js';
import { card } from '../../components/ui.js';
import { changeLogTable } from './changelog.js';
import { checkField, confirmDialog } from '../../components/controls.js';
import { WORLD_FILES, baseName, mapLabel, resetChangeEntries, splitMapFile } from './model.js';
import { worldMarkList } from './maps.js';

const ACTIONS = WORLD_FILES.map((f) => ({ kind: f.kind, has: f.has, isReset: f.isReset, ...f.reset }));

const listed = (labels) => (labels.length <= 1 ? labels.join('') : `${labels.slice(0, -1).join(', ')} and ${labels[labels.length - 1]}`);

// onBackup() runs after a backup was made, so the backup list can show it;
// onReset(kind, mapIds) after files were reset, so the slot's maps show it.
export function createWorldResetCard({ catalogue, onBackup, onReset, signal }) {
  const mapsBody = h('div', { class: 'saves-reset-maps' });
  const results = h('div', { class: 'saves-reset-results', 'aria-live': 'polite' });
  const backupFirst = checkField({ label: 'Back up the slot first (recommended) and record the reset in the backup’s change log', checked: true });
  const buttons = ACTIONS.map((a) => h('button', { class: 'btn btn-secondary saves-reset-button', type: 'button', dataset: { kind: a.kind }, onclick: () => run(a) },
    h('span', { class: 'saves-reset-label', text: a.label }),
    h('span', { class: 'saves-reset-effect', text: ` (${a.effect})` })));
  const why = h('p', { class: 'muted small saves-reset-why', role: 'status' });
  const selectAll = h('button', { class: 'btn btn-secondary btn-sm', type: 'button', onclick: () => setAll(true) }, 'Select all');
  const selectNone = h('button', { class: 'btn btn-secondary btn-sm', type: 'button', onclick: () => setAll(false) }, 'Select none');
  const el = card({ title: 'World resets', iconName: 'layers', className: 'saves-reset-card', id: 'saves-reset-card', actions: [selectAll, selectNone] },
    h('p', { class: 'saves-section-intro muted', text: 'Undo what happened to a map’s world in this slot: make the map unexplored again, or put its ground back as the map started. Money, trucks, progress and everything else in the save stay as they are.' }),
    mapsBody,
    h('div', { class: 'saves-reset-bar' },
      backupFirst.el,
      h('div', { class: 'saves-reset-actions' }, buttons),
      why),
    results);
  el.hidden = true;

  let slot = null;
  let maps = [];
  let boxes = new Map();
  let marks = new Map();
  let busy = false;

  const labelOf = (m) => m.label || mapLabel(m.id, catalogue.map_labels);

  function setSlot(name, view) {
    slot = name;
    maps = Array.isArray(view?.maps) ? view.maps : [];
    el.hidden = !slot || !view;
    replace(results);
    boxes = new Map();
    marks = new Map();
    replace(mapsBody, h('ul', { class: 'saves-reset-list', 'aria-label': 'Maps to reset' }, maps.map((m) => {
      const box = checkField({ label: labelOf(m), onChange: sync });
      boxes.set(m.id, box.input);
      const mark = h('span', { class: 'saves-reset-files' });
      marks.set(m.id, mark);
      return h('li', { class: 'saves-reset-map', dataset: { map: m.id } }, box.el, mark);
    })));
    drawMarks();
    sync();
  }

  function drawMarks() {
    for (const m of maps) {
      const list = worldMarkList(m);
      replace(marks.get(m.id), list.length ? list : h('span', { class: 'muted small', text: 'Nothing to reset' }));
    }
  }

  function chosen() {
    return maps.filter((m) => boxes.get(m.id)?.checked);
  }

  function sync() {
    const picked = chosen();
    for (const button of buttons) button.disabled = busy || picked.length === 0;
    why.textContent = busy ? 'A reset is running…' : picked.length === 0 ? 'Choose the maps to reset first.' : '';
    selectAll.disabled = busy;
    selectNone.disabled = busy;
  }

  function setAll(on) {
    for (const box of boxes.values()) box.checked = on;
    sync();
  }

  async function run(action) {
    const picked = chosen();
    if (!slot || picked.length === 0 || busy) return;
    const name = slot;
    const withFiles = picked.filter((m) => m[action.has]).map(labelOf);
    const missing = picked.length - withFiles.length;
    const withBackup = backupFirst.input.checked;
    const ok = await confirmDialog({
      title: `${action.label} on ${picked.length === 1 ? labelOf(picked[0]) : `${picked.length} maps`}?`,
      text: [
        withFiles.length
          ? `In ${name}, ${listed(withFiles)}: ${withFiles.length === 1 ? action.effect : action.effectMany}. This cannot be undone except from a backup.`
          : `None of the chosen maps has anything of this kind to reset in ${name}; nothing will change.`,
        withFiles.length && missing ? `${missing} of the chosen maps ${missing === 1 ? 'has' : 'have'} nothing of this kind and ${missing === 1 ? 'is' : 'are'} passed over.` : null,
        withBackup ? `${name} is backed up first.` : 'No backup will be made, and the reset is recorded in no change log.',
      ],
      confirmLabel: action.label,
      danger: true,
    });
    if (!ok) return;

    busy = true;
    sync();
    replace(results, h('p', { class: 'muted', text: `${action.label}…` }));
    const parts = [];
    try {
      let backupName = null;
      if (withBackup) {
        const made = await backUpSlot(name, signal, 'world_reset');
        backupName = baseName(made?.path);
        onBackup?.();
      }
      const levels = picked.map((m) => m.id);
      const answer = action.kind === 'fog'
        ? await clearFog(name, levels, signal)
        : await resetMapFiles(name, levels, [action.kind], signal);
      const done = action.kind === 'fog' ? answer?.cleared ?? [] : answer?.reset ?? [];
      const skipped = Array.isArray(answer?.skipped) ? answer.skipped : [];
      const doneMaps = [...new Set(done.map((n) => (action.kind === 'fog' ? n : splitMapFile(n)?.mapId)).filter(Boolean))];
      const doneLabels = doneMaps.map((id) => mapLabel(id, catalogue.map_labels));
      for (const m of maps) if (doneMaps.includes(m.id)) m[action.isReset] = true;
      drawMarks();
      if (doneMaps.length) onReset?.(action.kind, doneMaps);
      parts.push(outcome(action, name, doneLabels, skipped));
      const entries = resetChangeEntries(action.kind, done, catalogue.map_labels);
      if (backupName) {
        parts.push(h('p', { class: 'small' }, 'Backup made first: ', h('span', { class: 'mono', text: backupName })));
        if (entries.length) {
          try {
            await appendChangelog(backupName, entries, signal);
            parts.push(h('p', { class: 'muted small', text: 'Recorded in the backup’s change log:' }), changeLogTable(entries, { caption: 'Recorded changes' }));
            onBackup?.();
          } catch (error) {
            if (error?.name === 'AbortError') return;
            parts.push(errorBox(error, { title: 'The reset was done, but it could not be recorded in the change log' }));
          }
        }
      }
      replace(results, parts);
      showToast(doneLabels.length
        ? { kind: 'success', title: `${WORLD_FILES.find((f) => f.kind === action.kind).log.field} on ${listed(doneLabels)}`, detail: `${name}: ${doneLabels.length === 1 ? action.effect : action.effectMany}` }
        : { kind: 'info', title: `Nothing to reset in ${name}`, detail: `None of the chosen maps had ${action.what} to reset` });
    } catch (error) {
      if (error?.name === 'AbortError') return;
      replace(results, parts, errorBox(error, { title: `${action.label} failed` }));
    } finally {
      busy = false;
      sync();
    }
  }

  // What was reset on which map, in the player's words, and what was passed over.
  function outcome(action, name, doneLabels, skipped) {
    const label = (file) => {
      if (action.kind === 'fog') return mapLabel(file, catalogue.map_labels);
      const split = splitMapFile(file);
      return split ? `${mapLabel(split.mapId, catalogue.map_labels)} (${file})` : file;
    };
    const what = WORLD_FILES.find((f) => f.kind === action.kind);
    return h('div', { class: 'saves-reset-outcome', dataset: { kind: action.kind } },
      doneLabels.length
        ? [h('div', { class: 'saves-reset-done' }, icon('check', { size: 16 }),
            h('span', { text: `${what.log.field} on ${listed(doneLabels)} in ${name}: ${doneLabels.length === 1 ? what.reset.effect : what.reset.effectMany}.` })),
          h('ul', { class: 'saves-reset-names' }, doneLabels.map((n) => h('li', { text: n })))]
        : h('p', { class: 'muted', text: `Nothing was reset: none of the chosen maps had ${action.what} to reset.` }),
      skipped.length
        ? [h('div', { class: 'saves-reset-skipped' }, icon('info', { size: 16 }),
            h('span', { text: action.kind === 'fog' ? 'Passed over, never explored:' : 'Passed over, could not be reset:' })),
          h('ul', { class: 'saves-reset-names' }, skipped.map((n) => h('li', { dataset: { name: n }, text: label(n) })))]
        : null);
  }

  return { el, setSlot };
}
