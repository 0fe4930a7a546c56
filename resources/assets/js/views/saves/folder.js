// The save folder card: the folder in use, the form that chooses another one
// (the window's folder dialog or a typed path, setSaveDir) and the slots found
// in it, each a button that opens the slot.

import { h, replace } from '../../dom.js';
import { icon } from '../../icons.js';
import { errorBox } from '../../components/error_box.js';
import { badge, card, emptyState } from '../../components/ui.js';
import { createPathForm } from '../../components/path_field.js';
import { setSaveDir } from './api.js';

// mayLeave(): resolves false when the user keeps unsaved edits of the open slot.
// onFolder({dir, slots, changed}) after a folder was set; onOpen(slot) when a slot
// is chosen.
export function createFolderCard({ mayLeave, onFolder, onOpen, signal }) {
  const inUse = h('div', { class: 'saves-folder-in-use' });
  const slotsBody = h('div', { class: 'saves-slots' });
  let dir = null;
  let slots = [];
  let openSlot = null;
  let wanted = null;
  let changing = false;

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

  function renderInUse() {
    replace(inUse, dir
      ? [h('span', { class: 'saves-folder-label', text: 'In use' }), h('span', { class: 'saves-folder-path mono path-text', title: dir, text: dir }),
          badge(`${slots.length} ${slots.length === 1 ? 'slot' : 'slots'}`, slots.length ? 'success' : 'warning')]
      : [h('span', { class: 'saves-folder-label', text: 'In use' }), h('span', { class: 'muted', text: 'None' }), badge('Not found', 'warning')]);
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
        class: 'tile saves-slot',
        type: 'button',
        'aria-pressed': String(slot === openSlot),
        dataset: { slot },
        onclick: () => {
          if (slot !== openSlot) onOpen(slot);
        },
      },
      h('span', { class: 'tile-icon' }, icon('save', { size: 18 })),
      h('span', { class: 'saves-slot-name', text: slot }),
      h('span', { class: 'saves-slot-state', text: slot === openSlot ? 'Open' : 'Open slot' }))))));
  }

  function show(next) {
    dir = typeof next.dir === 'string' && next.dir !== '' ? next.dir : null;
    slots = Array.isArray(next.slots) ? next.slots : [];
    if (dir && !field.value) field.value = dir;
    renderInUse();
    renderSlots();
  }

  const el = card({ title: 'Save folder', iconName: 'folder', className: 'saves-folder-card', id: 'saves-folder-card' },
    inUse, form, h('h3', { class: 'saves-subtitle', text: 'Slots' }), slotsBody);

  return {
    el,
    show,
    // A failure to read the folder, shown under the form.
    showError(error, title) {
      status.append(errorBox(error, { title }));
    },
    setOpen(slot) {
      openSlot = slot;
      renderSlots();
    },
  };
}
