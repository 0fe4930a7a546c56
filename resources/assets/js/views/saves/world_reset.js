// World resets of the open slot: clear the fog of war, reset terrain deformation
// or extrusion of chosen maps. These change the slot's per-map files, not the
// save itself, so a manual backup comes first by default and the resets are
// written into its change log.

import { h, replace } from '../../dom.js';
import { icon } from '../../icons.js';
import { showToast } from '../../toast.js';
import { appendChangelog, backUpSlot, clearFog, resetMapFiles } from './api.js';
import { errorBox } from '../../components/error_box.js';
import { card } from '../../components/ui.js';
import { changeLogTable } from './changelog.js';
import { checkField, confirmDialog } from '../../components/controls.js';
import { WORLD_FILES, baseName, mapLabel, resetChangeEntries, splitMapFile } from './model.js';

const ACTIONS = WORLD_FILES.map((f) => ({ kind: f.kind, has: f.has, ...f.reset }));

// onBackup() runs after a backup was made, so the backup list can show it.
export function createWorldResetCard({ catalogue, onBackup, signal }) {
  const mapsBody = h('div', { class: 'saves-reset-maps' });
  const results = h('div', { class: 'saves-reset-results', 'aria-live': 'polite' });
  const backupFirst = checkField({ label: 'Back up the slot first (recommended) and record the reset in its change log', checked: true });
  const buttons = ACTIONS.map((a) => h('button', { class: 'btn btn-secondary', type: 'button', dataset: { kind: a.kind }, onclick: () => run(a) }, a.label));
  const selectAll = h('button', { class: 'btn btn-secondary btn-sm', type: 'button', onclick: () => setAll(true) }, 'Select all');
  const selectNone = h('button', { class: 'btn btn-secondary btn-sm', type: 'button', onclick: () => setAll(false) }, 'Select none');
  const el = card({ title: 'World resets', iconName: 'layers', className: 'saves-reset-card', id: 'saves-reset-card', actions: [selectAll, selectNone] },
    h('p', { class: 'saves-section-intro muted', text: 'These reset the chosen maps’ own files in the slot folder: the fog of war, the terrain the trucks deformed, and the extruded ground. The first bytes of each file are kept; the rest is cleared. The save itself is not changed.' }),
    mapsBody,
    h('div', { class: 'saves-reset-bar' },
      backupFirst.el,
      h('div', { class: 'saves-reset-actions' }, buttons)),
    results);
  el.hidden = true;

  let slot = null;
  let maps = [];
  let boxes = new Map();
  let busy = false;

  function setSlot(name, view) {
    slot = name;
    maps = Array.isArray(view?.maps) ? view.maps : [];
    el.hidden = !slot || !view;
    replace(results);
    boxes = new Map();
    replace(mapsBody, h('ul', { class: 'saves-reset-list', 'aria-label': 'Maps to reset' }, maps.map((m) => {
      const box = checkField({ label: m.label || mapLabel(m.id, catalogue.map_labels), onChange: sync });
      boxes.set(m.id, box.input);
      const files = WORLD_FILES.filter((f) => m[f.has]);
      return h('li', { class: 'saves-reset-map', dataset: { map: m.id } },
        box.el,
        h('span', { class: 'saves-reset-files' }, files.length
          ? files.map((f) => h('span', { class: 'saves-file-mark is-present', text: f.name }))
          : h('span', { class: 'muted small', text: 'No world files' })));
    })));
    sync();
  }

  function chosen() {
    return maps.filter((m) => boxes.get(m.id)?.checked);
  }

  function sync() {
    const picked = chosen();
    ACTIONS.forEach((a, i) => {
      buttons[i].disabled = busy || picked.length === 0;
    });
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
    const labelOf = (m) => m.label || mapLabel(m.id, catalogue.map_labels);
    const withFiles = picked.filter((m) => m[action.has]).map(labelOf);
    const missing = picked.length - withFiles.length;
    const withBackup = backupFirst.input.checked;
    const ok = await confirmDialog({
      title: `${action.label} on ${picked.length === 1 ? labelOf(picked[0]) : `${picked.length} maps`}?`,
      text: [
        withFiles.length
          ? `The ${action.what} of ${withFiles.join(', ')} in ${name} will be ${action.verb}. This cannot be undone except from a backup.`
          : `None of the chosen maps has a ${action.what} file in ${name}; nothing will change.`,
        withFiles.length && missing ? `${missing} of the chosen maps ${missing === 1 ? 'has' : 'have'} no such file and ${missing === 1 ? 'is' : 'are'} passed over.` : null,
        withBackup ? `${name} is backed up first.` : `No backup will be made, and the reset is recorded in no change log.`,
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
        const made = await backUpSlot(name, signal);
        backupName = baseName(made?.path);
        onBackup?.();
      }
      const levels = picked.map((m) => m.id);
      const answer = action.kind === 'fog'
        ? await clearFog(name, levels, signal)
        : await resetMapFiles(name, levels, [action.kind], signal);
      const done = action.kind === 'fog' ? answer?.cleared ?? [] : answer?.reset ?? [];
      const skipped = Array.isArray(answer?.skipped) ? answer.skipped : [];
      parts.push(outcome(action, done, skipped));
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
      showToast({ kind: done.length ? 'success' : 'info', title: done.length ? `${action.label}: done` : `${action.label}: nothing to do` });
    } catch (error) {
      if (error?.name === 'AbortError') return;
      replace(results, parts, errorBox(error, { title: `${action.label} failed` }));
    } finally {
      busy = false;
      sync();
    }
  }

  function outcome(action, done, skipped) {
    const label = (name) => {
      if (action.kind === 'fog') return mapLabel(name, catalogue.map_labels);
      const split = splitMapFile(name);
      return split ? `${mapLabel(split.mapId, catalogue.map_labels)} (${name})` : name;
    };
    const list = (items) => h('ul', { class: 'saves-reset-names' }, items.map((n) => h('li', { dataset: { name: n }, text: label(n) })));
    return h('div', { class: 'saves-reset-outcome', dataset: { kind: action.kind } },
      done.length
        ? [h('div', { class: 'saves-reset-done' }, icon('check', { size: 16 }), h('span', { text: action.kind === 'fog' ? 'Fog cleared on:' : 'Files reset:' })), list(done)]
        : h('p', { class: 'muted', text: action.kind === 'fog' ? 'No fog was cleared.' : 'No file was reset.' }),
      skipped.length
        ? [h('div', { class: 'saves-reset-skipped' }, icon('info', { size: 16 }), h('span', { text: action.kind === 'fog' ? 'Skipped, no fog file:' : 'Skipped, could not be reset:' })), list(skipped)]
        : null);
  }

  return { el, setSlot };
}
