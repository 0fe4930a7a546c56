// The mod backups card: one row per mod backup folder (mod, time, files,
// size, whether the mod is enabled) with Restore and Delete behind a
// confirmation. Restoring writes the files back and ends the mod's record;
// deleting is offered only for mods that are not enabled.

import { h, replace } from '../../dom.js';
import { icon } from '../../icons.js';
import { badge, card, emptyState, skeleton } from '../../components/ui.js';
import { confirmDialog } from '../../components/controls.js';
import { errorBox } from '../../components/error_box.js';
import { modIcon } from './mod_icons.js';
import { countText, formatSize } from './model.js';

// onAction(kind, backup) runs 'restore' or 'delete' (after the confirmation)
// and resolves when done; isBusy() tells whether another rewrite runs.
export function createBackupsCard({ onAction, isBusy }) {
  const list = h('div', { class: 'bm-backups' }, skeleton(2));
  const where = h('p', { class: 'muted small bm-backups-where' });
  const message = h('div', { class: 'bm-backups-message' });
  const el = card({ title: 'Mod backups', iconName: 'shield', className: 'bm-backups-card', id: 'bm-backups-card' },
    h('p', { class: 'muted bm-backups-intro', text: 'Each enabled mod keeps the game files it changed as they were before. Disabling the mod writes them back; Restore does the same for a mod that is no longer listed as enabled.' }),
    where, message, list);

  let backups = null;
  const rowButtons = [];

  function show(answer) {
    backups = Array.isArray(answer?.backups) ? answer.backups : [];
    where.textContent = typeof answer?.backup_dir === 'string' ? `Kept in ${answer.backup_dir}` : '';
    rowButtons.length = 0;
    if (backups.length === 0) {
      replace(list, emptyState({ compact: true, iconName: 'shield', title: 'No mod backups yet', text: 'A backup is made whenever a mod that changes game files is enabled.' }));
      return;
    }
    replace(list, h('ul', { class: 'bm-backup-list', 'aria-label': 'Mod backups' }, backups.map(row)));
    sync();
  }

  function showFailure(error, retry) {
    backups = null;
    replace(list, errorBox(error, { title: 'The mod backups could not be listed', onRetry: retry }));
  }

  function row(b) {
    const restore = h('button', { class: 'btn btn-secondary btn-sm', type: 'button', 'aria-label': `Restore ${b.mod_name}`, onclick: () => confirmRestore(b) },
      icon('refresh', { size: 16 }), 'Restore');
    const remove = h('button', { class: 'btn btn-secondary btn-sm bm-delete', type: 'button', 'aria-label': `Delete the backup of ${b.mod_name}`, onclick: () => confirmDelete(b) },
      'Delete');
    rowButtons.push({ b, restore, remove });
    return h('li', { class: 'bm-backup', dataset: { name: b.name } },
      h('span', { class: 'bm-backup-icon' }, modIcon(b.icon, 18)),
      h('div', { class: 'bm-backup-main' },
        h('div', { class: 'bm-backup-title' },
          h('span', { class: 'bm-backup-name', text: b.mod_name }),
          b.is_active ? badge('Enabled', 'success') : badge('Not enabled', 'neutral')),
        h('div', { class: 'bm-backup-meta' },
          h('span', { class: 'bm-backup-time' }, icon('clock', { size: 14 }), b.ts || '—'),
          h('span', { class: 'bm-backup-files', text: countText(Number(b.file_count) || 0, 'file', 'files') }),
          h('span', { class: 'bm-backup-size', text: formatSize(b.size_kb) }),
          b.category ? h('span', { class: 'muted', text: b.category }) : null)),
      h('div', { class: 'bm-backup-actions' }, restore, remove));
  }

  // Buttons follow the busy state; Delete waits until the mod is disabled.
  function sync() {
    const busy = isBusy();
    for (const { b, restore, remove } of rowButtons) {
      restore.disabled = busy;
      remove.disabled = busy || b.is_active === true;
      remove.title = b.is_active ? 'Disable the mod first' : '';
    }
  }

  async function confirmRestore(b) {
    const ok = await confirmDialog({
      title: `Restore the files of ${b.mod_name}?`,
      text: [
        `${countText(Number(b.file_count) || 0, 'game file goes', 'game files go')} back to how ${Number(b.file_count) === 1 ? 'it was' : 'they were'} before the mod was enabled${b.ts ? ` (${b.ts})` : ''}.`,
        b.is_active ? `${b.mod_name} is then no longer listed as enabled.` : null,
      ],
      confirmLabel: 'Restore',
    });
    if (ok) await run('restore', b);
  }

  async function confirmDelete(b) {
    const ok = await confirmDialog({
      title: `Delete the backup of ${b.mod_name}?`,
      text: ['The backed-up game files and the change log are removed. This cannot be undone.'],
      confirmLabel: 'Delete backup',
      danger: true,
    });
    if (ok) await run('delete', b);
  }

  async function run(kind, b) {
    replace(message);
    try {
      await onAction(kind, b);
    } catch (error) {
      if (error?.name === 'AbortError') return;
      replace(message, errorBox(error, { title: kind === 'restore' ? `${b.mod_name} could not be restored` : `The backup of ${b.mod_name} could not be deleted` }));
    }
  }

  return { el, show, showFailure, sync, message };
}
