// Built-in mods: the ready-made gameplay mods by category, each a card with
// its settings; Enable, Apply changes and Disable rewrite the game pak (seconds
// on a large one), one action at a time; the mod backups with Restore and
// Delete below. Without a game pak the screen says where to set it.

import { h, replace } from '../dom.js';
import { icon } from '../icons.js';
import { areaHref } from '../areas.js';
import { showToast } from '../toast.js';
import { errorBox } from '../components/error_box.js';
import { emptyState, skeleton } from '../components/ui.js';
import {
  deleteModBackup, disableMod, enableMod, listBuiltinMods, listModBackups, restoreModBackup, updateModProperties,
} from './builtin_mods/api.js';
import { createBackupsCard } from './builtin_mods/backups.js';
import { createModCard } from './builtin_mods/mod_card.js';
import { countText, createModModel, groupByCategory, refreshModel, requestProperties } from './builtin_mods/model.js';

const BUSY_TEXT = {
  enable: 'Rewriting the game pak to enable this mod…',
  apply: 'Rewriting the game pak with the new settings…',
  disable: 'Writing the original game files back…',
};

export async function render({ body, actions, signal }) {
  const pakNotice = h('div', { class: 'bm-pak-notice' });
  const summary = h('p', { class: 'bm-summary muted', role: 'status' });
  const listBody = h('div', { class: 'bm-list' }, h('div', { class: 'card' }, h('div', { class: 'card-body' }, skeleton(4))));
  const backupsCard = createBackupsCard({ onAction: backupAction, isBusy: () => busy !== null });
  const refreshButton = h('button', { class: 'btn btn-secondary', type: 'button', onclick: () => refresh() }, icon('refresh', { size: 16 }), 'Refresh');
  replace(actions, refreshButton);
  replace(body, h('div', { class: 'bm-page' }, pakNotice, summary, listBody, backupsCard.el));

  const cards = new Map(); // mod id -> card
  let pakFound = false;
  let busy = null; // the id of the mod whose rewrite runs, or 'backups'
  const context = () => ({ pakFound, busy: busy !== null });

  function syncAll() {
    for (const card of cards.values()) card.update();
    backupsCard.sync();
    refreshButton.disabled = busy !== null;
  }

  function showPak() {
    if (pakFound) {
      replace(pakNotice);
      return;
    }
    replace(pakNotice, h('div', { class: 'card', id: 'bm-no-pak' }, emptyState({
      compact: true,
      iconName: 'drive',
      title: 'No game pak found',
      text: 'Every mod here changes files inside the game’s default_other.pak. Set where it is on the overview, then come back here.',
      actions: h('a', { class: 'btn btn-secondary', href: areaHref('home') }, 'Set the game pak on the overview', icon('arrow', { size: 16 })),
    })));
  }

  function showSummary(mods) {
    const enabled = mods.filter((m) => m.installed).length;
    summary.textContent = `${countText(enabled, 'mod', 'mods')} of ${mods.length} enabled`;
  }

  function build(mods) {
    cards.clear();
    replace(listBody, groupByCategory(mods).map(({ category, mods: group }) => {
      const headingId = `bm-cat-${category.toLowerCase().replace(/[^a-z0-9]+/g, '-')}`;
      return h('section', { class: 'bm-category', dataset: { category }, 'aria-labelledby': headingId },
        h('h2', { class: 'bm-category-title', id: headingId }, h('span', { text: category }), h('span', { class: 'bm-category-count', text: String(group.length) })),
        h('div', { class: 'bm-grid' }, group.map((mod) => {
          const card = createModCard(createModModel(mod), { context, onAction: (kind) => modAction(mod.id, kind) });
          cards.set(mod.id, card);
          return card.el;
        })));
    }));
  }

  // Reads the list and the backups again. Cards keep the edits the user has
  // not applied, except the one whose action just ran (`acted`).
  async function refresh({ acted = null } = {}) {
    const [list, backups] = await Promise.allSettled([listBuiltinMods(signal), listModBackups(signal)]);
    if (signal.aborted) return;
    if (list.status === 'fulfilled') {
      const mods = Array.isArray(list.value?.mods) ? list.value.mods : [];
      pakFound = list.value?.pak_found === true;
      showPak();
      showSummary(mods);
      if (cards.size === 0 || mods.some((m) => !cards.has(m.id))) build(mods);
      else for (const mod of mods) refreshModel(cards.get(mod.id).model, mod, { keepEdits: mod.id !== acted });
    } else if (cards.size === 0) {
      replace(listBody, errorBox(list.reason, { title: 'The built-in mods could not be listed', onRetry: () => refresh() }));
    }
    if (backups.status === 'fulfilled') backupsCard.show(backups.value);
    else backupsCard.showFailure(backups.reason, () => refresh());
    syncAll();
  }

  async function modAction(id, kind) {
    const card = cards.get(id);
    if (busy !== null || !card) return;
    const name = card.model.mod.name;
    busy = id;
    card.setBusy(BUSY_TEXT[kind]);
    syncAll();
    let acted = id;
    try {
      const props = requestProperties(card.model);
      if (kind === 'enable') {
        const answer = await enableMod(id, props, signal);
        if (answer?.patched === 0) {
          showToast({ kind: 'info', title: `${name} enabled`, detail: 'The game pak holds none of the files it changes, so nothing was written.' });
        } else {
          showToast({ kind: 'success', title: `${name} enabled`, detail: `${countText(Number(answer?.file_count) || 0, 'game file', 'game files')} changed` });
        }
      } else if (kind === 'apply') {
        await updateModProperties(id, props, signal);
        showToast({ kind: 'success', title: `New settings of ${name} applied` });
      } else {
        await disableMod(id, signal);
        showToast({ kind: 'success', title: `${name} disabled`, detail: 'Its game files are back as they were.' });
      }
    } catch (error) {
      if (error?.name === 'AbortError') return;
      acted = null; // the user's values stay in the card
      card.showError(error, { enable: `${name} could not be enabled`, apply: `The new settings of ${name} could not be applied`, disable: `${name} could not be disabled` }[kind]);
    }
    // Still busy while the list is read again, so that nothing is offered on a
    // state the screen does not show yet.
    await refresh({ acted });
    busy = null;
    card.setBusy(null);
    syncAll();
  }

  async function backupAction(kind, b) {
    if (busy !== null) return;
    busy = 'backups';
    syncAll();
    let failure = null;
    try {
      if (kind === 'restore') {
        const answer = await restoreModBackup(b.name, signal);
        showToast({ kind: 'success', title: `Files of ${b.mod_name} restored`, detail: countText(Number(answer?.restored_files) || 0, 'game file written back', 'game files written back') });
      } else {
        await deleteModBackup(b.name, signal);
        showToast({ kind: 'success', title: `Backup of ${b.mod_name} deleted` });
      }
    } catch (error) {
      failure = error;
    }
    // A restore ends the mod's record: its card shows the values of a disabled mod.
    if (failure?.name !== 'AbortError') await refresh({ acted: kind === 'restore' && !failure ? b.name : null });
    busy = null;
    syncAll();
    if (failure) throw failure;
  }

  await refresh();
}
