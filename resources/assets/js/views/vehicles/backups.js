// The vehicle Backups view (#/vehicles/:backups): copies of the whole game pak
// with "Back up game pak now", Restore and Delete; and every vehicle backup
// entry, newest first, filtered by kind and vehicle, each opening to its change
// log, with Restore and Delete after a confirmation.

import { h, replace } from '../../dom.js';
import { icon } from '../../icons.js';
import { areaHref } from '../../areas.js';
import { showToast } from '../../toast.js';
import { errorBox } from '../../components/error_box.js';
import { badge, card, emptyState, skeleton } from '../../components/ui.js';
import { confirmDialog, notice } from '../../components/controls.js';
import { KINDS, backupVehicles, changeRows, filterBackups, kindLabel } from './backups_model.js';
import { backUpPak, deletePakBackup, deleteVehicleBackup, listVehicleBackups, restorePakBackup, restoreVehicleBackup } from './backups_api.js';

// Kept while the app runs, so the view comes back filtered.
const prefs = { kinds: new Set(), vehicle: '' };

export function createBackupsView({ signal }) {
  const pakList = h('div', { class: 'vbk-paks' }, skeleton(2));
  const pakMessage = h('div', { class: 'vbk-message', id: 'vbk-pak-message' });
  const backUp = h('button', { class: 'btn btn-primary btn-sm', type: 'button', onclick: () => backUpNow() }, icon('copy', { size: 16 }), 'Back up game pak now');
  const entryList = h('div', { class: 'vbk-entries' }, skeleton(4));
  const entryMessage = h('div', { class: 'vbk-message', id: 'vbk-entry-message' });
  const chips = h('div', { class: 'vbk-chips', role: 'group', 'aria-label': 'Kinds of backup' });
  const vehicleSelect = h('select', { class: 'select vbk-vehicle', 'aria-label': 'Vehicle', onchange: () => { prefs.vehicle = vehicleSelect.value; render(); } });
  const where = h('p', { class: 'muted small vbk-where' });
  const refresh = h('button', { class: 'btn btn-secondary btn-sm', type: 'button', onclick: () => load() }, icon('refresh', { size: 16 }), 'Refresh');

  const el = h('div', { class: 'veh-page vbk-page', id: 'vbk-page' },
    h('p', { class: 'vbk-back' }, h('a', { href: areaHref('vehicles') }, icon('arrow', { size: 16 }), 'All vehicles')),
    card({ title: 'Game pak copies', iconName: 'drive', id: 'vbk-pak-card', actions: [backUp] },
      h('p', { class: 'muted small', text: 'A whole copy of default_other.pak, to go back to when anything went wrong. Each copy is as large as the game pak.' }),
      pakMessage, pakList),
    card({ title: 'Vehicle backups', iconName: 'shield', id: 'vbk-entry-card', actions: [refresh] },
      h('div', { class: 'vbk-filters' }, chips, vehicleSelect), where, entryMessage, entryList));

  let answer = null;
  let token = 0;

  async function load() {
    const mine = ++token;
    refresh.disabled = true;
    try {
      const a = await listVehicleBackups(signal);
      if (mine !== token) return;
      answer = { backups: Array.isArray(a?.backups) ? a.backups : [], paks: Array.isArray(a?.pak_backups) ? a.pak_backups : [], dir: a?.backup_dir ?? '' };
      where.textContent = answer.dir ? `Kept in ${answer.dir}` : '';
      render();
    } catch (error) {
      if (error?.name === 'AbortError' || mine !== token) return;
      replace(entryList, errorBox(error, { title: 'The backups could not be listed', onRetry: () => load() }));
      replace(pakList);
    } finally {
      if (mine === token) refresh.disabled = false;
    }
  }

  function render() {
    if (!answer) return;
    renderPaks();
    renderChips();
    const vehicles = backupVehicles(answer.backups);
    if (prefs.vehicle && !vehicles.some((v) => v.vehicle === prefs.vehicle)) prefs.vehicle = '';
    replace(vehicleSelect, h('option', { value: '', text: `All vehicles (${answer.backups.length})` }),
      vehicles.map((v) => h('option', { value: v.vehicle, text: `${v.vehicle} (${v.count})` })));
    vehicleSelect.value = prefs.vehicle;
    const shown = filterBackups(answer.backups, prefs);
    if (shown.length === 0) {
      replace(entryList, emptyState({
        compact: true,
        iconName: 'shield',
        title: answer.backups.length ? 'No backup matches the filter' : 'No vehicle backups yet',
        text: 'An entry is made before every save with “Back up first”, before every reset and before every restore.',
      }));
      return;
    }
    replace(entryList, h('ul', { class: 'vbk-list', 'aria-label': 'Vehicle backups' }, shown.map(entryItem)));
  }

  function renderChips() {
    replace(chips, KINDS.map((k) => {
      const count = answer.backups.filter((b) => b.kind === k.id).length;
      const on = prefs.kinds.has(k.id);
      return h('button', {
        class: ['chip', `vbk-kind-${k.id}`, on && 'is-on'], type: 'button', 'aria-pressed': String(on), dataset: { kind: k.id },
        title: k.label,
        onclick: () => { if (on) prefs.kinds.delete(k.id); else prefs.kinds.add(k.id); render(); },
      }, k.chip, h('span', { class: 'chip-count', text: String(count) }));
    }));
  }

  function entryItem(b) {
    const rows = changeRows(b.changelog);
    const restore = h('button', { class: 'btn btn-secondary btn-sm', type: 'button', 'aria-label': `Restore ${b.name}`, onclick: () => restoreEntry(b, restore) }, icon('refresh', { size: 16 }), 'Restore');
    const remove = h('button', { class: 'btn btn-secondary btn-sm', type: 'button', 'aria-label': `Delete ${b.name}`, onclick: () => deleteEntry(b, remove) }, 'Delete');
    const restorable = !!b.changelog || b.has_cls;
    restore.disabled = !restorable;
    if (!restorable) restore.title = 'This folder holds neither a change log nor vehicle files';
    return h('li', { class: 'vbk-entry', dataset: { name: b.name, kind: b.kind, vehicle: b.vehicle } },
      h('div', { class: 'vbk-entry-main' },
        h('div', { class: 'vbk-entry-title' },
          h('a', { class: 'vbk-vehicle-link', href: areaHref('vehicles', b.vehicle), text: b.vehicle }),
          badge(b.kind, b.kind === 'manual' ? 'neutral' : 'info', { title: kindLabel(b.kind) })),
        h('div', { class: 'vbk-entry-meta muted small' },
          h('span', null, icon('clock', { size: 14 }), b.ts || '—'),
          h('span', { text: `${b.size_kb ?? 0} KB` }),
          h('span', { class: 'mono', text: b.name })),
        b.changelog
          ? h('details', { class: 'vbk-log' },
              h('summary', { text: `Change log · ${rows.length} ${rows.length === 1 ? 'value' : 'values'}` }),
              rows.length ? logTable(b.name, rows) : h('p', { class: 'muted small', text: 'Nothing differed when this entry was made.' }))
          : h('p', { class: 'muted small', text: b.has_cls ? 'Copies of the vehicle’s files, without a change log.' : 'No change log.' })),
      h('div', { class: 'vbk-entry-actions' }, restore, remove));
  }

  function logTable(name, rows) {
    return h('div', { class: 'table-wrap' },
      h('table', { class: 'data-table vbk-log-table' },
        h('caption', { class: 'visually-hidden', text: `Change log of ${name}` }),
        h('thead', null, h('tr', null, ['Value', 'Where', 'Old', 'New'].map((t) => h('th', { scope: 'col', text: t })))),
        h('tbody', null, rows.map((r) => h('tr', { dataset: { path: r.path ?? 'sound' } },
          h('th', { scope: 'row', title: r.path ?? '', text: r.label }),
          h('td', { text: r.scope }),
          h('td', { class: 'mono', text: r.old }),
          h('td', { class: 'mono' }, h('span', { class: 'vbk-arrow', 'aria-hidden': 'true', text: '→ ' }), r.new))))));
  }

  async function restoreEntry(b, button) {
    const ok = await confirmDialog({
      title: `Restore ${b.vehicle} from this backup?`,
      text: [
        b.changelog
          ? `The old values recorded in ${b.name}${b.ts ? ` (${b.ts})` : ''} are written back into the game pak.`
          : `The vehicle files kept in ${b.name} replace those in the game pak.`,
        b.changelog ? 'The values they replace are kept in a new “prerestore” entry, so this can be undone.' : 'No backup entry is made of the files they replace.',
      ],
      confirmLabel: 'Restore',
      danger: true,
    });
    if (!ok) return;
    button.disabled = true;
    try {
      const a = await restoreVehicleBackup(b.name, signal);
      const what = typeof a?.restored_fields === 'number' ? `${a.restored_fields} ${a.restored_fields === 1 ? 'value' : 'values'}` : `${a?.restored_files ?? 0} files`;
      notice(entryMessage, 'success', `${a?.vehicle ?? b.vehicle} restored from ${b.name}: ${what} written back.`);
      showToast({ kind: 'success', title: `${a?.vehicle ?? b.vehicle} restored`, detail: `From ${b.name}` });
      await load();
    } catch (error) {
      if (error?.name === 'AbortError') return;
      replace(entryMessage, errorBox(error, { title: `${b.name} could not be restored` }));
      button.disabled = false;
    }
  }

  async function deleteEntry(b, button) {
    const ok = await confirmDialog({
      title: 'Delete this backup?',
      text: [`${b.name} is deleted for good; it can no longer be restored.`],
      confirmLabel: 'Delete',
      danger: true,
    });
    if (!ok) return;
    button.disabled = true;
    try {
      await deleteVehicleBackup(b.name, signal);
      notice(entryMessage, 'success', `${b.name} deleted.`);
      await load();
    } catch (error) {
      if (error?.name === 'AbortError') return;
      replace(entryMessage, errorBox(error, { title: `${b.name} could not be deleted` }));
      button.disabled = false;
    }
  }

  function renderPaks() {
    if (answer.paks.length === 0) {
      replace(pakList, h('p', { class: 'muted vbk-none', text: 'No copies of the game pak yet.' }));
      return;
    }
    replace(pakList, h('ul', { class: 'vbk-list', 'aria-label': 'Game pak copies' }, answer.paks.map((p) => {
      const restore = h('button', { class: 'btn btn-secondary btn-sm', type: 'button', 'aria-label': `Restore ${p.name}`, onclick: () => restorePak(p, restore) }, icon('refresh', { size: 16 }), 'Restore');
      const remove = h('button', { class: 'btn btn-secondary btn-sm', type: 'button', 'aria-label': `Delete ${p.name}`, onclick: () => deletePak(p, remove) }, 'Delete');
      return h('li', { class: 'vbk-entry vbk-pak', dataset: { name: p.name } },
        h('div', { class: 'vbk-entry-main' },
          h('div', { class: 'vbk-entry-title mono', text: p.name }),
          h('div', { class: 'vbk-entry-meta muted small' }, h('span', null, icon('clock', { size: 14 }), p.ts || '—'), h('span', { text: `${p.size_mb ?? 0} MB` }))),
        h('div', { class: 'vbk-entry-actions' }, restore, remove));
    })));
  }

  async function backUpNow() {
    backUp.disabled = true;
    backUp.setAttribute('aria-busy', 'true');
    const label = backUp.lastChild;
    label.textContent = 'Copying the game pak…';
    notice(pakMessage, 'info', 'Copying the game pak. This takes as long as copying the file, up to a few minutes for a large game.');
    try {
      const a = await backUpPak(signal);
      notice(pakMessage, 'success', `Game pak copied (${a?.size_mb ?? 0} MB) to `, h('span', { class: 'mono path-text', text: a?.path ?? '' }));
      await load();
    } catch (error) {
      if (error?.name === 'AbortError') return;
      replace(pakMessage, errorBox(error, { title: 'The game pak could not be copied' }));
    } finally {
      label.textContent = 'Back up game pak now';
      backUp.disabled = false;
      backUp.removeAttribute('aria-busy');
    }
  }

  async function restorePak(p, button) {
    const ok = await confirmDialog({
      title: 'Put this copy back as the game pak?',
      text: [
        `${p.name}${p.ts ? ` (${p.ts})` : ''} replaces default_other.pak. Every change made to the game pak since, by this editor or by mods, is undone.`,
        'Close the game first. The current game pak is not kept; back it up first to keep it.',
      ],
      confirmLabel: 'Restore game pak',
      danger: true,
    });
    if (!ok) return;
    button.disabled = true;
    try {
      const a = await restorePakBackup(p.name, signal);
      notice(pakMessage, 'success', `The game pak was restored from ${p.name} (${a?.size_mb ?? p.size_mb} MB).`);
      showToast({ kind: 'success', title: 'Game pak restored', detail: `From ${p.name}` });
    } catch (error) {
      if (error?.name === 'AbortError') return;
      replace(pakMessage, errorBox(error, { title: `${p.name} could not be restored` }));
    } finally {
      button.disabled = false;
    }
  }

  async function deletePak(p, button) {
    const ok = await confirmDialog({ title: 'Delete this copy of the game pak?', text: [`${p.name} is deleted for good.`], confirmLabel: 'Delete', danger: true });
    if (!ok) return;
    button.disabled = true;
    try {
      await deletePakBackup(p.name, signal);
      notice(pakMessage, 'success', `${p.name} deleted.`);
      await load();
    } catch (error) {
      if (error?.name === 'AbortError') return;
      replace(pakMessage, errorBox(error, { title: `${p.name} could not be deleted` }));
      button.disabled = false;
    }
  }

  return { el, start: load };
}
