// The slot editor: one slot loaded through the shared editor flow, its sections
// in tabs over the slot's edits (slotEdits), the whole edit request saved, then
// the change log shown and the slot loaded again. A failed save or load leaves
// the edits on screen.

import { h, replace } from '../../dom.js';
import { icon } from '../../icons.js';
import { badge } from '../../components/ui.js';
import { createItemEditor } from '../../components/item_editor.js';
import { changeLogTable } from './changelog.js';
import { WORLD_FILES, buildEditRequest, formatCount, formatMoney, sameState, slotEdits } from './model.js';
import { loadSlot, saveSlot } from './api.js';
import { bulkPanel, difficultyPanel, generalPanel, resourcesPanel, statisticsPanel } from './sections.js';
import { trucksPanel } from './trucks.js';
import { mapsPanel } from './maps.js';

// parts: the members of the edit state a tab edits; fields: the prefix of its
// fields' validity keys.
const TABS = [
  { id: 'general', label: 'General', parts: ['general'], fields: 'general.', panel: generalPanel },
  { id: 'difficulty', label: 'Difficulty', parts: ['difficulty'], panel: difficultyPanel },
  { id: 'resources', label: 'Resources', parts: ['resources', 'recovery'], fields: 'resources.', panel: resourcesPanel },
  { id: 'trucks', label: 'Trucks', parts: ['trucks'], fields: 'truck.', panel: (ctx, prefs) => trucksPanel(ctx, prefs.trucks) },
  { id: 'maps', label: 'Maps', parts: ['maps'], fields: 'map.', panel: mapsPanel },
  { id: 'stats', label: 'Statistics', parts: ['stats'], fields: 'stats.', panel: statisticsPanel },
  { id: 'bulk', label: 'Bulk changes', parts: ['flags'], panel: bulkPanel },
];

// onLoaded(slot, view) after every load (view null when it failed); onSaved(slot,
// answer) after a save.
export function createSlotEditor({ catalogue, onLoaded, onSaved, signal }) {
  const titleEl = h('h2', { class: 'card-title', id: 'saves-editor-title' });
  const summaryEl = h('span', { class: 'saves-editor-summary' });
  const prefs = { tab: 'general', trucks: { query: '', show: 'all' }, doBackup: true };
  let slot = null;

  let shown = null; // {view, ctx} of the loaded slot

  const editor = createItemEditor({
    name: () => slot,
    load: (until) => loadSlot(slot, until),
    open,
    save,
    backup: { title: 'Copy the slot into a backup before writing' },
    prefs,
    signal,
    onLoaded: (view) => {
      showSummary(view);
      onLoaded?.(slot, view);
    },
  });

  const el = h('section', { class: 'card saves-editor', id: 'saves-editor', 'aria-labelledby': 'saves-editor-title', hidden: true },
    h('header', { class: 'card-header' },
      h('span', { class: 'card-icon' }, icon('save', { size: 18 })),
      titleEl, summaryEl,
      h('div', { class: 'card-actions' }, editor.reloadButton)),
    h('div', { class: 'card-body' }, editor.result, editor.content));

  // The model and the tabs of a loaded save view.
  function open(view, changed) {
    const edits = slotEdits(view, catalogue.all_levels);
    const ctx = {
      state: edits.state,
      baseline: edits.baseline,
      view,
      catalogue,
      changed,
      setValid: (key, valid) => {
        edits.setValid(key, valid);
        changed();
      },
      world: { refresh: null },
    };
    shown = { view, ctx };
    return {
      model: edits,
      label: `Sections of ${slot}`,
      tabs: TABS.map((t) => ({
        id: t.id,
        label: t.label,
        panel: t.panel(ctx, prefs),
        edited: () => t.parts.some((p) => !sameState(edits.state[p], edits.baseline[p])),
        invalid: () => !!t.fields && edits.hasInvalid(t.fields),
      })),
    };
  }

  async function save(edits, { doBackup, signal: until }) {
    const name = slot;
    const request = buildEditRequest(edits.state, edits.baseline, { doBackup, difficultyDefs: catalogue.difficulty_defs ?? [] });
    const answer = await saveSlot(name, request, until);
    onSaved?.(name, answer);
    const entries = Array.isArray(answer?.changelog) ? answer.changelog : [];
    const backupName = typeof answer?.backup_name === 'string' ? answer.backup_name : null;
    return {
      title: `${name} saved · ${entries.length} ${entries.length === 1 ? 'change' : 'changes'}`,
      backupLine: backupName ? ['Backup made before saving: ', h('span', { class: 'mono', text: backupName })] : 'No backup was made before saving.',
      body: changeLogTable(entries, { caption: `Changes saved to ${name}` }),
      toast: { title: `${name} saved`, detail: backupName ? `Backup ${backupName}` : 'No backup was made' },
    };
  }

  function showSummary(view) {
    const g = view?.general;
    replace(summaryEl, g
      ? [g.companyName ? h('span', { class: 'saves-editor-company', text: g.companyName }) : null,
          badge(formatMoney(g.money ?? 0), 'neutral'),
          badge(`${formatCount(g.xp ?? 0)} XP`, 'neutral')]
      : null);
  }

  async function openSlot(name) {
    slot = name;
    el.hidden = false;
    titleEl.textContent = name;
    replace(summaryEl);
    return editor.load();
  }

  function close() {
    editor.close();
    slot = null;
    shown = null;
    el.hidden = true;
  }

  // After a world reset of this slot: the maps whose files of `kind` were
  // reset read as reset, and their marks are drawn again. The edits stay.
  function worldReset(kind, mapIds) {
    const flag = WORLD_FILES.find((f) => f.kind === kind)?.isReset;
    if (!shown || !flag) return;
    for (const m of shown.view.maps ?? []) if (mapIds.includes(m.id)) m[flag] = true;
    shown.ctx.world.refresh?.();
  }

  return {
    el,
    open: openSlot,
    reload: editor.reload,
    close,
    worldReset,
    isDirty: editor.isDirty,
    mayLeave: editor.mayLeave,
    guard: editor.guard,
    get slot() {
      return slot;
    },
  };
}
