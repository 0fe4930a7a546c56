// The backups card: every save backup, newest first by the time in its name,
// with what made it, its time, a summary of its save and its change log;
// "Back up now" for the open slot and Restore after a confirmation. A restore
// drops the service's copy of the loaded slot, so the screen is told to load
// that slot again. The card's message describes the last action and goes when
// the slot changes (forget()).

import { h, replace } from '../../dom.js';
import { icon } from '../../icons.js';
import { showToast } from '../../toast.js';
import { backUpSlot, listBackups, restoreBackup } from './api.js';
import { errorBox } from '../../components/error_box.js';
import { badge, card, emptyState, skeleton } from '../../components/ui.js';
import { changeLogTable } from './changelog.js';
import { checkField, confirmDialog, notice } from '../../components/controls.js';
import { SAVE_WORDS } from '../../components/save_bar.js';
import { backupKind, baseName, formatCount, formatMoney, sortBackups } from './model.js';

// openSlot() names the slot being edited (or null); isDirty() tells whether it has
// unsaved edits; onRestored(slot, answer) runs after a restore.
export function createBackupsCard({ openSlot, isDirty, onRestored, signal }) {
  const list = h('div', { class: 'saves-backups' }, skeleton(3));
  const message = h('div', { class: 'saves-backups-message' });
  const where = h('p', { class: 'muted small saves-backups-where' });
  const onlyLabel = h('span');
  const { el: filter, input: onlyOpen } = checkField({ label: onlyLabel, checked: true, onChange: () => render() });
  const backupNow = h('button', { class: 'btn btn-secondary btn-sm', type: 'button', onclick: () => backUp() }, icon('copy', { size: 16 }), 'Back up now');
  const backupWhy = h('span', { class: 'muted small saves-backups-why', role: 'status' });
  const refreshButton = h('button', { class: 'btn btn-secondary btn-sm', type: 'button', onclick: () => refresh() }, icon('refresh', { size: 16 }), 'Refresh');
  const el = card({ title: 'Backups', iconName: 'shield', className: 'saves-backups-card', id: 'saves-backups-card', actions: [backupWhy, backupNow, refreshButton] },
    h('div', { class: 'saves-backups-head' }, filter, where), message, list);

  let backups = null;
  let token = 0;

  function syncSlot() {
    const slot = openSlot();
    backupNow.disabled = !slot;
    backupNow.title = slot ? `Copy ${slot} into a new backup` : '';
    backupWhy.textContent = slot ? '' : 'Open a slot to back it up';
    filter.hidden = !slot;
    onlyLabel.textContent = slot ? `Only backups of ${slot}` : '';
  }

  async function refresh() {
    const mine = ++token;
    syncSlot();
    refreshButton.disabled = true;
    if (!backups) replace(list, skeleton(3));
    try {
      const answer = await listBackups(signal);
      if (mine !== token) return;
      backups = sortBackups(answer?.backups);
      where.textContent = typeof answer?.backup_dir === 'string' ? `Kept in ${answer.backup_dir}` : '';
      render();
    } catch (error) {
      if (error?.name === 'AbortError' || mine !== token) return;
      backups = null;
      replace(list, errorBox(error, { title: 'The backups could not be listed', onRetry: () => refresh() }));
    } finally {
      if (mine === token) refreshButton.disabled = false;
    }
  }

  function render() {
    syncSlot();
    if (!backups) return;
    const slot = openSlot();
    const shown = slot && onlyOpen.checked ? backups.filter((b) => b.slot === slot) : backups;
    if (shown.length === 0) {
      replace(list, emptyState({
        compact: true,
        iconName: 'shield',
        title: backups.length === 0 ? 'No backups yet' : `No backups of ${slot} yet`,
        text: `A backup is made before every save with “${SAVE_WORDS.backup}”, before a restore and a world reset, and whenever you choose “Back up now”.`,
      }));
      return;
    }
    replace(list, h('ul', { class: 'saves-backup-list', 'aria-label': 'Backups' }, shown.map(backupItem)));
  }

  function backupItem(b) {
    const s = b.summary && typeof b.summary === 'object' ? b.summary : null;
    const kind = backupKind(b);
    const changes = Array.isArray(b.changelog?.changes) ? b.changelog.changes : null;
    const restore = h('button', { class: 'btn btn-secondary btn-sm', type: 'button', 'aria-label': `Restore ${b.name}`, onclick: () => confirmRestore(b, restore) },
      icon('refresh', { size: 16 }), 'Restore');
    return h('li', { class: 'saves-backup', dataset: { name: b.name, kind: b.kind, madeBy: kind.key } },
      h('div', { class: 'saves-backup-main' },
        h('div', { class: 'saves-backup-title' },
          h('span', { class: 'saves-backup-name mono', text: b.name }),
          badge(kind.label, kind.key === 'manual' ? 'neutral' : 'info')),
        h('div', { class: 'saves-backup-meta' },
          h('span', null, icon('clock', { size: 14 }), b.ts || '—'),
          h('span', { text: `Slot ${b.slot}` }),
          s
            ? h('span', { class: 'saves-backup-summary' },
                s.companyName ? h('span', { text: s.companyName }) : null,
                h('span', { text: formatMoney(s.money ?? 0) }),
                h('span', { text: `${formatCount(s.xp ?? 0)} XP` }))
            : h('span', { class: 'muted', text: 'No readable save' })),
        changes
          ? h('details', { class: 'saves-backup-log' },
              h('summary', { text: `Change log · ${changes.length} ${changes.length === 1 ? 'entry' : 'entries'}` }),
              changeLogTable(changes, { caption: `Change log of ${b.name}` }))
          : null),
      h('div', { class: 'saves-backup-actions' }, restore));
  }

  async function backUp() {
    const slot = openSlot();
    if (!slot) return;
    backupNow.disabled = true;
    try {
      const answer = await backUpSlot(slot, signal);
      notice(message, 'success', `Backup ${baseName(answer?.path)} made of ${slot}.`);
      await refresh();
    } catch (error) {
      if (error?.name === 'AbortError') return;
      replace(message, errorBox(error, { title: `${slot} could not be backed up` }));
    } finally {
      syncSlot();
    }
  }

  async function confirmRestore(b, button) {
    const slot = b.slot;
    const dirty = openSlot() === slot && isDirty();
    const ok = await confirmDialog({
      title: `Restore ${slot} from this backup?`,
      text: [
        `The files of ${b.name}${b.ts ? ` (${b.ts})` : ''} replace the files of ${slot}.`,
        `${slot} is first copied into a pre-restore backup, so this can be undone.`,
        dirty ? `Your unsaved changes to ${slot} will be lost.` : null,
      ],
      confirmLabel: 'Restore',
      danger: true,
    });
    if (!ok) return;
    button.disabled = true;
    try {
      const answer = await restoreBackup(b.name, signal);
      const restored = typeof answer?.slot === 'string' ? answer.slot : slot;
      const pre = baseName(answer?.pre_backup);
      notice(message, 'success', `${restored} was restored from ${b.name}. `, pre ? `Its previous state is kept as ${pre}.` : '');
      showToast({ kind: 'success', title: `${restored} restored`, detail: `From ${b.name}` });
      await onRestored?.(restored, answer);
      await refresh();
    } catch (error) {
      if (error?.name === 'AbortError') return;
      replace(message, errorBox(error, { title: `${b.name} could not be restored` }));
      button.disabled = false;
    }
  }

  // A new slot or folder: the message of the last action is about something else now.
  function slotChanged() {
    replace(message);
    render();
  }

  return { el, refresh, slotChanged, forget: () => replace(message) };
}
