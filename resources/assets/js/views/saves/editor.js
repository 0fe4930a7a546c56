// The slot editor: loads one slot (GET /api/load/<slot>), shows its sections in
// tabs, tracks unsaved edits and saves the whole edit request (POST
// /api/save/<slot>), then shows the change log and loads the slot again. A failed
// save or load leaves the edits on screen.

import { h, replace } from '../../dom.js';
import { icon } from '../../icons.js';
import { apiGet, apiPost } from '../../api.js';
import { showToast } from '../../toast.js';
import { errorBox } from '../../components/error_box.js';
import { badge, skeleton } from '../../components/ui.js';
import { changeLogTable } from './changelog.js';
import { createTabs, notice } from '../../components/controls.js';
import { confirmDiscard, confirmReload, createSaveBar, saveResult } from '../../components/save_bar.js';
import { buildEditRequest, cloneState, editState, formatCount, formatMoney, sameState } from './model.js';
import { bulkPanel, difficultyPanel, generalPanel, resourcesPanel, statisticsPanel } from './sections.js';
import { trucksPanel } from './trucks.js';
import { mapsPanel } from './maps.js';

// parts: the members of the edit state a tab edits; fields: the prefix of its
// fields' validity keys.
const TABS = [
  { id: 'general', label: 'General', parts: ['general'], fields: 'general.' },
  { id: 'difficulty', label: 'Difficulty', parts: ['difficulty'] },
  { id: 'resources', label: 'Resources', parts: ['resources', 'recovery'], fields: 'resources.' },
  { id: 'trucks', label: 'Trucks', parts: ['trucks'], fields: 'truck.' },
  { id: 'maps', label: 'Maps', parts: ['maps'], fields: 'map.' },
  { id: 'stats', label: 'Statistics', parts: ['stats'], fields: 'stats.' },
  { id: 'bulk', label: 'Bulk changes', parts: ['flags'] },
];

// onLoaded(slot, view) after every successful load; onSaved(slot, answer) after a save.
export function createSlotEditor({ catalogue, onLoaded, onSaved, signal }) {
  const titleEl = h('h2', { class: 'card-title' });
  const summaryEl = h('span', { class: 'saves-editor-summary' });
  const result = h('div', { class: 'saves-save-result' });
  const content = h('div', { class: 'saves-editor-content' });
  const reloadButton = h('button', { class: 'btn btn-secondary btn-sm', type: 'button', onclick: () => reload({ ask: true }) },
    icon('refresh', { size: 16 }), 'Reload');
  const el = h('section', { class: 'card saves-editor', id: 'saves-editor', 'aria-labelledby': 'saves-editor-title', hidden: true },
    h('header', { class: 'card-header' },
      h('span', { class: 'card-icon' }, icon('save', { size: 18 })),
      titleEl, summaryEl,
      h('div', { class: 'card-actions' }, reloadButton)),
    h('div', { class: 'card-body' }, result, content));
  titleEl.id = 'saves-editor-title';

  const prefs = { tab: 'general', trucks: { query: '', show: 'all' }, doBackup: true };
  let slot = null;
  let view = null;
  let baseline = null;
  let state = null;
  let tabs = null;
  let bar = null;
  let invalid = new Set();
  let loadToken = 0;
  let saving = false;

  function isDirty() {
    return !!state && (invalid.size > 0 || !sameState(state, baseline));
  }

  function changed() {
    if (!state) return;
    for (const tab of TABS) tabs.mark(tab.id, tab.parts.some((p) => !sameState(state[p], baseline[p])));
    updateBar();
  }

  function setValid(key, valid) {
    if (valid) invalid.delete(key);
    else invalid.add(key);
    for (const tab of TABS) {
      if (tab.fields) tabs?.mark(tab.id, [...invalid].some((k) => k.startsWith(tab.fields)), 'tab-invalid');
    }
    updateBar();
  }

  async function open(name) {
    slot = name;
    el.hidden = false;
    replace(result);
    return load();
  }

  async function load({ keepResult = false } = {}) {
    const token = ++loadToken;
    const name = slot;
    titleEl.textContent = name;
    replace(summaryEl);
    if (!keepResult) replace(result);
    reloadButton.disabled = true;
    replace(content, skeleton(6));
    try {
      const answer = await apiGet(`/api/load/${encodeURIComponent(name)}`, { quiet: true, signal });
      if (token !== loadToken) return false;
      show(answer);
      onLoaded?.(name, answer);
      return true;
    } catch (error) {
      if (error?.name === 'AbortError' || token !== loadToken) return false;
      state = null;
      view = null;
      replace(content, errorBox(error, { title: `${name} could not be opened`, onRetry: () => load() }));
      onLoaded?.(name, null);
      return false;
    } finally {
      if (token === loadToken) reloadButton.disabled = false;
    }
  }

  function show(answer) {
    view = answer;
    baseline = editState(view, catalogue.all_levels);
    state = cloneState(baseline);
    invalid = new Set();
    const g = view.general ?? {};
    replace(summaryEl,
      g.companyName ? h('span', { class: 'saves-editor-company', text: g.companyName }) : null,
      badge(formatMoney(g.money ?? 0), 'neutral'),
      badge(`${formatCount(g.xp ?? 0)} XP`, 'neutral'));

    const ctx = { state, baseline, view, catalogue, changed, setValid };
    const builders = {
      general: () => generalPanel(ctx),
      difficulty: () => difficultyPanel(ctx),
      resources: () => resourcesPanel(ctx),
      trucks: () => trucksPanel(ctx, prefs.trucks),
      maps: () => mapsPanel(ctx),
      stats: () => statisticsPanel(ctx),
      bulk: () => bulkPanel(ctx),
    };
    tabs = createTabs(TABS.map((t) => ({ id: t.id, label: t.label, panel: builders[t.id]() })), {
      selected: prefs.tab,
      label: `Sections of ${slot}`,
      onSelect: (id) => {
        prefs.tab = id;
      },
    });
    bar = saveBar();
    replace(content, h('div', { class: 'saves-tabs' }, tabs.list, tabs.panels), bar.el);
    updateBar();
  }

  function saveBar() {
    return createSaveBar({
      className: 'saves-bar',
      backup: { id: 'saves-do-backup', label: 'Back up before saving', checked: prefs.doBackup, onChange: (on) => (prefs.doBackup = on) },
      saveLabel: 'Save changes',
      onDiscard: discardEdits,
      onSave: saveSlot,
    });
  }

  function updateBar() {
    bar?.update({ invalid: invalid.size, dirty: isDirty(), saving });
  }

  async function discardEdits() {
    if (await confirmDiscard(slot)) show(view);
  }

  async function saveSlot(button, errorSlot) {
    if (saving || !state || invalid.size > 0) return;
    saving = true;
    updateBar();
    const name = slot;
    const request = buildEditRequest(state, baseline, { doBackup: prefs.doBackup, difficultyDefs: catalogue.difficulty_defs ?? [] });
    replace(errorSlot);
    button.setAttribute('aria-busy', 'true');
    try {
      const answer = await apiPost(`/api/save/${encodeURIComponent(name)}`, request, { quiet: true, signal });
      showResult(name, answer);
      showToast({ kind: 'success', title: `${name} saved`, detail: answer?.backup_name ? `Backup ${answer.backup_name}` : 'No backup was made' });
      onSaved?.(name, answer);
      saving = false;
      await load({ keepResult: true });
    } catch (error) {
      if (error?.name === 'AbortError') return;
      replace(errorSlot, errorBox(error, { title: `${name} was not saved` }));
    } finally {
      saving = false;
      button.removeAttribute('aria-busy');
      updateBar();
    }
  }

  function showResult(name, answer) {
    const entries = Array.isArray(answer?.changelog) ? answer.changelog : [];
    const backupName = typeof answer?.backup_name === 'string' ? answer.backup_name : null;
    replace(result, saveResult({
      title: `${name} saved · ${entries.length} ${entries.length === 1 ? 'change' : 'changes'}`,
      backupLine: backupName ? ['Backup made before saving: ', h('span', { class: 'mono', text: backupName })] : 'No backup was made before saving.',
      closeLabel: 'Close the save result',
      onClose: () => replace(result),
    }, changeLogTable(entries, { caption: `Changes saved to ${name}` })));
  }

  // ask: confirm first when there are unsaved edits.
  async function reload({ ask = false, message } = {}) {
    if (!slot) return false;
    if (ask && isDirty() && !(await confirmReload(slot))) return false;
    const loaded = await load();
    if (loaded && message) {
      const box = h('div');
      notice(box, 'info', message);
      result.prepend(box.firstChild);
    }
    return loaded;
  }

  function close() {
    loadToken++;
    slot = null;
    view = null;
    state = null;
    el.hidden = true;
    replace(content);
    replace(result);
  }

  return {
    el,
    open,
    reload,
    close,
    isDirty,
    get slot() {
      return slot;
    },
  };
}
