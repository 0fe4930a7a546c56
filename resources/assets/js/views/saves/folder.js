// The save folder card: the folder in use, the form that chooses another one
// (the window's folder dialog or a typed path, setSaveDir) and the slots found
// in it, each a button that opens the slot and shows its company, money and
// when it was last played. Once a slot is open the card folds to one row (the
// folder and the slots as small buttons), so the slot editor starts near the
// top of the window; "Change folder" unfolds it.

import { h, replace } from '../../dom.js';
import { icon } from '../../icons.js';
import { errorBox } from '../../components/error_box.js';
import { badge, card, emptyState } from '../../components/ui.js';
import { createPathForm } from '../../components/path_field.js';
import { setSaveDir } from './api.js';
import { formatCount, formatMoney } from './model.js';

// mayLeave(): resolves false when the user keeps unsaved edits of the open slot.
// onFolder({dir, slots, changed}) after a folder was set; onOpen(slot) when a slot
// is chosen.
export function createFolderCard({ mayLeave, onFolder, onOpen, signal }) {
  const inUse = h('div', { class: 'saves-folder-in-use' });
  const slotsBody = h('div', { class: 'saves-slots' });
  const folded = h('div', { class: 'saves-folder-folded' });
  let dir = null;
  let slots = [];
  let cards = new Map(); // slot name -> {summary, modified}
  let openSlot = null;
  let wanted = null;
  let changing = false;
  let unfolded = false;

  const { el: form, field, status } = createPathForm({
    className: 'saves-folder-form',
    label: 'Choose the save folder',
    statusClass: 'saves-folder-status',
    submitLabel: 'Use folder',
    field: {
      label: 'Save folder',
      kind: 'folder',
      name: 'save_dir',
      placeholder: '…\\storage\\steam\\user\\<id>\\Main\\save',
      hint: 'The folder that holds the SLOT_ folders of the game.',
    },
    before: async () => {
      wanted = field.value;
      if (!wanted) {
        field.input.setAttribute('aria-invalid', 'true');
        replace(status, errorBox(new Error('Enter the path of a save folder')));
        return false;
      }
      changing = wanted !== dir;
      return !changing || mayLeave();
    },
    submit: async () => {
      const answer = await setSaveDir(wanted, signal);
      field.input.removeAttribute('aria-invalid');
      replace(status);
      show({ dir: wanted, slots: Array.isArray(answer?.slots) ? answer.slots : [] });
      onFolder({ dir, slots, changed: changing });
    },
    failTitle: 'This folder cannot be used',
  });

  const full = h('div', { class: 'saves-folder-full' }, inUse, form, h('h3', { class: 'saves-subtitle', text: 'Slots' }), slotsBody);

  function renderInUse() {
    replace(inUse, dir
      ? [h('span', { class: 'saves-folder-label', text: 'In use' }), h('span', { class: 'saves-folder-path mono path-text', title: dir, text: dir }),
          badge(`${slots.length} ${slots.length === 1 ? 'slot' : 'slots'}`, slots.length ? 'success' : 'warning')]
      : [h('span', { class: 'saves-folder-label', text: 'In use' }), h('span', { class: 'muted', text: 'None' }), badge('Not found', 'warning')]);
  }

  const choose = (slot) => {
    if (slot !== openSlot) onOpen(slot);
  };

  // What a slot's button says of its save: company, money and experience, and
  // when it was saved in the game (else when its file changed).
  function slotFacts(slot) {
    const c = cards.get(slot);
    const s = c?.summary;
    if (!c) return [];
    if (!s) return [h('span', { class: 'saves-slot-line muted', text: c.modified ? 'The save cannot be read' : 'No save yet' })];
    const played = s.saveTime ? s.saveTime.replace(/\s+/, ' ') : c.modified ?? '';
    return [
      h('span', { class: 'saves-slot-company', text: s.companyName || 'No company name' }),
      h('span', { class: 'saves-slot-line', text: `${formatMoney(s.money ?? 0)} · ${formatCount(s.xp ?? 0)} XP` }),
      played ? h('span', { class: 'saves-slot-line muted' }, icon('clock', { size: 13 }), h('span', { text: `Played ${played}` })) : null,
    ];
  }

  function renderSlots() {
    if (!dir) {
      replace(slotsBody, emptyState({
        compact: true,
        iconName: 'folder',
        title: 'No save folder found',
        text: 'The game’s save folder was not found on this computer. Choose it above: it is the folder that holds SLOT_1, SLOT_2 and so on.',
      }));
      return;
    }
    if (slots.length === 0) {
      replace(slotsBody, emptyState({
        compact: true,
        iconName: 'save',
        title: 'No save slots in this folder',
        text: 'A save slot is a folder named SLOT_ followed by a number. Start the game and save once, or choose another folder.',
      }));
      return;
    }
    replace(slotsBody, h('ul', { class: 'tile-grid saves-slot-list', 'aria-label': 'Save slots' }, slots.map((slot) => h('li', null,
      h('button', {
        class: ['tile', 'saves-slot', slot === openSlot && 'is-open'],
        type: 'button',
        'aria-pressed': String(slot === openSlot),
        dataset: { slot },
        onclick: () => choose(slot),
      },
      h('span', { class: 'tile-icon' }, icon('save', { size: 18 })),
      h('span', { class: 'saves-slot-text' },
        h('span', { class: 'saves-slot-head' },
          h('span', { class: 'saves-slot-name', text: slot }),
          slot === openSlot ? h('span', { class: 'saves-slot-open' }, icon('check', { size: 14 }), 'Open') : null),
        slotFacts(slot)))))));
  }

  // One row for an open slot: the folder, the slots as small buttons, and the
  // way back to the whole card.
  function renderFolded() {
    const change = h('button', { class: 'btn btn-secondary btn-sm', type: 'button', 'aria-expanded': 'false', onclick: () => setUnfolded(true) }, icon('folder', { size: 16 }), 'Change folder');
    replace(folded,
      h('div', { class: 'saves-folder-folded-path' },
        h('span', { class: 'saves-folder-label', text: 'Folder' }),
        h('span', { class: 'saves-folder-path mono path-text', title: dir ?? '', text: dir ?? 'None' })),
      h('ul', { class: 'saves-slot-chips', 'aria-label': 'Save slots' }, slots.map((slot) => h('li', null,
        h('button', {
          class: ['saves-slot-chip', slot === openSlot && 'is-open'],
          type: 'button',
          'aria-pressed': String(slot === openSlot),
          dataset: { slot },
          title: cards.get(slot)?.summary?.companyName || null,
          onclick: () => choose(slot),
        }, slot === openSlot ? icon('check', { size: 13 }) : null, slot)))),
      change);
  }

  function sync() {
    const fold = !!openSlot && !unfolded;
    el.classList.toggle('is-folded', fold);
    full.hidden = fold;
    folded.hidden = !fold;
    if (fold) renderFolded();
  }

  function setUnfolded(on) {
    unfolded = on;
    sync();
    if (on) field.input.focus();
  }

  function show(next) {
    dir = typeof next.dir === 'string' && next.dir !== '' ? next.dir : null;
    slots = Array.isArray(next.slots) ? next.slots : [];
    if (dir && !field.value) field.value = dir;
    renderInUse();
    renderSlots();
    sync();
  }

  const el = card({ title: 'Save folder', iconName: 'folder', className: 'saves-folder-card', id: 'saves-folder-card' }, folded, full);

  return {
    el,
    show,
    // A failure to read the folder, shown under the form.
    showError(error, title) {
      status.append(errorBox(error, { title }));
    },
    // The slots' summaries: [{name, summary, modified}] as slotSummaries answers.
    setSummaries(list) {
      cards = new Map((Array.isArray(list) ? list : []).filter((c) => c && typeof c.name === 'string').map((c) => [c.name, c]));
      renderSlots();
      sync();
    },
    setOpen(slot) {
      openSlot = slot;
      unfolded = false;
      renderSlots();
      sync();
    },
  };
}
