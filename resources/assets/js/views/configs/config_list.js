// The configurations card: every configuration file of the configurations
// folder with its vehicle, note, date and number of values, and per file
// Preview, Apply and Open folder; "Import configuration…" reads in a file
// from anywhere (a snapshot file goes to the snapshots).

import { h, replace } from '../../dom.js';
import { icon } from '../../icons.js';
import { showToast, toastError } from '../../toast.js';
import { errorBox } from '../../components/error_box.js';
import { card, emptyState, skeleton } from '../../components/ui.js';
import { confirmDialog } from '../../components/controls.js';
import { applyConfig, listConfigs, openConfigFolder, readConfigFile, requestAutosave } from './api.js';
import { formatCreated, plural, unsafeValues } from './model.js';

// onPreview(config, source): show a configuration's preview; onImport(): the
// import flow; vehicles(): the vehicle list's records, there once `ready`
// has settled.
export function createConfigList({ signal, ready, onPreview, onImport, vehicles }) {
  const body = h('div', { class: 'cfg-list-body' }, skeleton(3));
  const importButton = h('button', { class: 'btn btn-primary btn-sm', type: 'button', onclick: () => onImport() }, icon('open', { size: 16 }), 'Import configuration…');
  const folderButton = h('button', { class: 'btn btn-secondary btn-sm', type: 'button', onclick: openFolder }, icon('folder', { size: 16 }), 'Open folder');
  const el = card({ title: 'Vehicle configurations', iconName: 'truck', className: 'cfg-list-card', id: 'cfg-list-card', actions: [folderButton, importButton] }, body);

  const vehicleName = (id) => vehicles().find((v) => v?.id === id)?.name ?? null;

  async function refresh() {
    let answer;
    try {
      [answer] = await Promise.all([listConfigs(signal), ready]);
    } catch (error) {
      if (error?.name === 'AbortError') return;
      replace(body, errorBox(error, { title: 'The configurations could not be listed', onRetry: refresh }));
      return;
    }
    const rows = Array.isArray(answer?.configs) ? answer.configs : [];
    if (rows.length === 0) {
      replace(body, emptyState({
        compact: true,
        iconName: 'layers',
        title: 'No configurations yet',
        text: 'Export one from a vehicle’s page (“Export configuration…”), or import a file someone shared with you.',
      }));
      return;
    }
    replace(body, h('div', { class: 'table-wrap' },
      h('table', { class: 'data-table cfg-list-table' },
        h('caption', { class: 'visually-hidden', text: 'Vehicle configurations' }),
        h('thead', null, h('tr', null,
          h('th', { scope: 'col', text: 'Vehicle' }),
          h('th', { scope: 'col', text: 'Note' }),
          h('th', { scope: 'col', text: 'Created' }),
          h('th', { scope: 'col', class: 'num-cell', text: 'Values' }),
          h('th', { scope: 'col' }, h('span', { class: 'visually-hidden', text: 'Actions' })))),
        h('tbody', null, rows.map(row)))));
  }

  function row(r) {
    const name = r.display_name || r.vehicle_id || r.filename;
    const listed = vehicleName(r.vehicle_id);
    return h('tr', { class: 'cfg-list-row', dataset: { filename: r.filename, vid: r.vehicle_id ?? '' } },
      h('th', { scope: 'row' },
        h('div', { class: 'cfg-vehicle' },
          h('span', { class: 'cfg-vehicle-icon', title: r.icon || null }, icon('truck', { size: 18 })),
          h('div', null,
            h('div', { class: 'cfg-vehicle-name', text: name }),
            h('div', { class: 'muted small mono', text: listed ? r.vehicle_id : `${r.vehicle_id || 'no vehicle'} · not in the vehicle list` })))),
      h('td', { class: 'cfg-note-cell', text: r.author_note || '—' }),
      h('td', { class: 'nowrap', text: formatCreated(r.created) || '—' }),
      h('td', { class: 'num-cell', text: String(r.change_count ?? 0) }),
      h('td', { class: 'cfg-row-actions' },
        h('button', { class: 'btn btn-secondary btn-sm', type: 'button', onclick: () => preview(r) }, 'Preview'),
        h('button', { class: 'btn btn-secondary btn-sm', type: 'button', onclick: (e) => apply(r, e.currentTarget) }, 'Apply'),
        h('button', { class: 'icon-button', type: 'button', title: 'Open the configurations folder', 'aria-label': `Open the folder of ${r.filename}`, onclick: openFolder }, icon('folder', { size: 16 }))));
  }

  async function read(r) {
    const answer = await readConfigFile(r.path, signal);
    return answer?.config ?? null;
  }

  async function preview(r) {
    try {
      const config = await read(r);
      if (config) onPreview(config, r.path);
    } catch (error) {
      toastError(error);
    }
  }

  async function apply(r, button) {
    const target = r.vehicle_id;
    const name = vehicleName(target) ?? target;
    const ok = await confirmDialog({
      title: `Apply this configuration to ${name}?`,
      text: [
        `${plural(r.change_count, 'value')} of ${r.filename} are written into the game files of ${name}.`,
        'The current values are kept in a vehicle backup first. Use Preview to see each value, or to apply it to another vehicle.',
      ],
      confirmLabel: 'Apply',
    });
    if (!ok) return;
    button.disabled = true;
    try {
      const config = await read(r);
      const unsafe = unsafeValues(config);
      if (unsafe.length) {
        onPreview(config, r.path);
        return;
      }
      const answer = await applyConfig(config, target, signal);
      showToast({ kind: 'success', title: answer?.message || `Config applied to ${target}`, detail: 'The current values were backed up first' });
      requestAutosave();
    } catch (error) {
      toastError(error);
    } finally {
      button.disabled = false;
    }
  }

  async function openFolder() {
    try {
      await openConfigFolder(signal);
      showToast({ kind: 'success', title: 'The configurations folder was opened in the file browser' });
    } catch (error) {
      toastError(error);
    }
  }

  refresh();
  return { el, refresh };
}
