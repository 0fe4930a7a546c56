// Saves: the game's save folder and its slots, the editor of one slot, its
// backups and the world resets. The catalogue of maps, trucks and difficulty
// options comes from loadInit, the trucks' names from the vehicle manifest.
// "#/saves/<slot>" opens that slot. Unsaved edits are guarded when switching
// slot or folder, leaving the area (links, Back, a changed address) or closing.

import { h, replace } from '../dom.js';
import { areaHref } from '../areas.js';
import { errorBox } from '../components/error_box.js';
import { skeleton } from '../components/ui.js';
import { listSlots, loadInit, setSaveDir, slotSummaries, truckNames } from './saves/api.js';
import { createFolderCard } from './saves/folder.js';
import { createSlotEditor } from './saves/editor.js';
import { createBackupsCard } from './saves/backups.js';
import { createWorldResetCard } from './saves/world_reset.js';

export async function render({ body, params, signal }) {
  replace(body, h('div', { class: 'saves-page' }, h('div', { class: 'card saves-loading' }, h('div', { class: 'card-body' }, skeleton(4)))));

  const [init, slots, names] = await Promise.allSettled([
    loadInit(signal),
    listSlots(signal),
    truckNames(signal),
  ]);
  if (signal.aborted) return;
  if (init.status === 'rejected') {
    replace(body, errorBox(init.reason, { title: 'The save editor could not start', onRetry: () => render({ body, params, signal }) }));
    return;
  }
  // Without the manifest's names the trucks keep the names the save view gives them.
  const catalogue = { ...(init.value ?? {}), truckNames: names.status === 'fulfilled' ? names.value?.names ?? {} : {} };

  let editor = null;
  const mayLeave = () => editor.mayLeave();

  const folder = createFolderCard({
    mayLeave,
    signal,
    onFolder: ({ slots, changed }) => {
      if (changed || !slots.includes(editor.slot)) closeSlot();
      else folder.setOpen(editor.slot);
      refreshCards();
    },
    onOpen: (slot) => openSlot(slot),
  });
  const backups = createBackupsCard({
    openSlot: () => editor?.slot ?? null,
    isDirty: () => !!editor?.isDirty(),
    onRestored: async (slot) => {
      refreshCards();
      if (editor.slot === slot) await editor.reload({ message: `${slot} was restored from a backup and has been loaded again.` });
    },
    signal,
  });
  const reset = createWorldResetCard({
    catalogue,
    onBackup: () => backups.refresh(),
    onReset: (kind, mapIds) => editor.worldReset(kind, mapIds),
    signal,
  });
  editor = createSlotEditor({
    catalogue,
    signal,
    onLoaded: (slot, view) => reset.setSlot(slot, view),
    onSaved: () => {
      backups.forget();
      backups.refresh();
      refreshCards();
    },
  });

  // The slots' buttons show their saves' money and time; read again after
  // anything that changes a slot.
  async function refreshCards() {
    try {
      const answer = await slotSummaries(signal);
      folder.setSummaries(answer?.slots);
    } catch (error) {
      if (error?.name === 'AbortError') return;
      folder.setSummaries([]); // the buttons then show the names alone
    }
  }

  function closeSlot() {
    // The service keeps loaded saves by slot name only: a slot of another folder
    // must be loaded again before it can be saved.
    editor.close();
    reset.setSlot(null, null);
    folder.setOpen(null);
    backups.slotChanged();
    history.replaceState(null, '', areaHref('saves'));
  }

  async function openSlot(slot) {
    if (!(await mayLeave())) return;
    folder.setOpen(slot);
    reset.setSlot(null, null);
    history.replaceState(null, '', areaHref('saves', slot));
    const loaded = editor.open(slot);
    backups.slotChanged();
    // The folder card folded up; bring the editor's top into view on a small window.
    const main = editor.el.closest('.app-main');
    if (main && editor.el.getBoundingClientRect().top > main.getBoundingClientRect().top + main.clientHeight * 0.3) {
      editor.el.scrollIntoView({ block: 'start' });
    }
    await loaded;
  }

  replace(body, h('div', { class: 'saves-page' }, folder.el, editor.el, backups.el, reset.el));

  // The remembered folder is the one to use; the service starts without one set.
  let shown = slots.status === 'fulfilled' ? slots.value : null;
  const remembered = typeof catalogue.save_dir === 'string' && catalogue.save_dir ? catalogue.save_dir : null;
  if (remembered && shown?.save_dir !== remembered) {
    try {
      const answer = await setSaveDir(remembered, signal);
      shown = { save_dir: remembered, slots: answer?.slots ?? [] };
    } catch (error) {
      if (error?.name === 'AbortError') return;
    }
  }
  if (signal.aborted) return;
  folder.show({ dir: shown?.save_dir, slots: shown?.slots });
  if (!shown && slots.reason) folder.showError(slots.reason, 'The save folder could not be read');

  refreshCards();
  backups.refresh();
  editor.guard(signal);

  const wanted = params?.[0];
  if (wanted && shown?.slots?.includes(wanted)) openSlot(wanted);
}
