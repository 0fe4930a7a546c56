// The flow both editors share around one loaded item (a save slot, a vehicle):
// load it (placeholder lines, then its tabs or an error box with "Try again"),
// hold its edits in a model, mark the tabs that hold edits or invalid values,
// save through the save bar (a refusal stays in the bar and the edits stay on
// screen), show the result and load the item again, discard, reload on request,
// and ask before unsaved edits are left, whichever way the user leaves. The
// view builds the card around `result`, `content` and `reloadButton`, and owns
// the item's texts and panels. A notice shown with reload({message}) lasts
// until the item is edited or loaded again: it describes the item as loaded.

import { h, replace } from '../dom.js';
import { icon } from '../icons.js';
import { showToast } from '../toast.js';
import { errorBox } from './error_box.js';
import { skeleton } from './ui.js';
import { createTabs, notice } from './controls.js';
import { confirmDiscard, confirmReload, createSaveBar, saveResult } from './save_bar.js';
import { confirmLeave, guardLeaving } from './leave_guard.js';

// name():          the item's name in titles and questions
// load(signal):    resolves with the item's load answer
// open(answer, changed): the model and panels of a loaded answer:
//                  {model, tabs: [{id, label, panel, edited(), invalid()}], label};
//                  the model has isDirty(), invalidCount() and, when the bar shows
//                  them, changeCount() (values changed) and warningCount()
//                  (values allowed but unusual); the panels call changed()
//                  after every edit.
// save(model, {doBackup, signal}): writes the edits; resolves with the result
//                  {title, backupLine, body?, toast: {title, detail}}
// backup:          {title?} of the bar's back-up switch
// prefs:           {tab, doBackup}, kept across loads
// onLoaded(answer): after every load, with null when it failed
// onChange(model): after every edit, so the view can show what its header says
export function createItemEditor({ name, load, open, save, backup, prefs, signal, onLoaded, onChange }) {
  const result = h('div', { class: 'editor-result' });
  const content = h('div', { class: 'editor-content' });
  const reloadButton = h('button', { class: 'btn btn-secondary btn-sm', type: 'button', onclick: () => reload({ ask: true }) },
    icon('refresh', { size: 16 }), 'Reload');

  let answer = null;
  let model = null;
  let tabs = null;
  let tabList = [];
  let bar = null;
  let saving = false;
  let loadToken = 0;

  const isDirty = () => !!model?.isDirty();

  function changed() {
    if (!tabs) return;
    for (const tab of tabList) {
      tabs.mark(tab.id, tab.edited());
      tabs.mark(tab.id, tab.invalid(), 'tab-invalid');
    }
    const dirty = model.isDirty();
    if (dirty) for (const old of result.querySelectorAll('.editor-notice')) old.remove();
    bar.update({ invalid: model.invalidCount(), warnings: model.warningCount?.() ?? 0, dirty, saving, count: model.changeCount?.() });
    onChange?.(model);
  }

  async function run({ keepResult = false } = {}) {
    const token = ++loadToken;
    const what = name();
    if (!keepResult) replace(result);
    reloadButton.disabled = true;
    replace(content, skeleton(6));
    try {
      const loaded = await load(signal);
      if (token !== loadToken) return false;
      show(loaded);
      onLoaded?.(loaded);
      return true;
    } catch (error) {
      if (error?.name === 'AbortError' || token !== loadToken) return false;
      answer = null;
      model = null;
      tabs = null;
      replace(content, errorBox(error, { title: `${what} could not be opened`, onRetry: () => run() }));
      onLoaded?.(null);
      return false;
    } finally {
      if (token === loadToken) reloadButton.disabled = false;
    }
  }

  function show(loaded) {
    answer = loaded;
    const opened = open(loaded, changed);
    model = opened.model;
    tabList = opened.tabs;
    tabs = createTabs(tabList, {
      selected: tabList.some((t) => t.id === prefs.tab) ? prefs.tab : tabList[0].id,
      label: opened.label,
      onSelect: (id) => {
        prefs.tab = id;
      },
    });
    bar = createSaveBar({
      backup: { ...backup, checked: prefs.doBackup, onChange: (on) => (prefs.doBackup = on) },
      onDiscard: discard,
      onSave: saveItem,
    });
    replace(content, h('div', { class: 'editor-tabs' }, tabs.list, tabs.panels), bar.el);
    changed();
  }

  async function discard() {
    if (await confirmDiscard(name())) show(answer);
  }

  async function saveItem(button, errorSlot) {
    if (saving || !model?.isDirty() || model.invalidCount() > 0) return;
    const what = name();
    saving = true;
    changed();
    replace(errorSlot);
    button.setAttribute('aria-busy', 'true');
    try {
      const done = await save(model, { doBackup: prefs.doBackup, signal });
      replace(result, saveResult({ title: done.title, backupLine: done.backupLine, onClose: () => replace(result) }, done.body ?? null));
      showToast({ kind: 'success', ...done.toast });
      saving = false;
      await run({ keepResult: true });
    } catch (error) {
      if (error?.name === 'AbortError') return;
      replace(errorSlot, errorBox(error, { title: `${what} was not saved` }));
    } finally {
      saving = false;
      button.removeAttribute('aria-busy');
      if (model) changed();
    }
  }

  // ask: confirm first when there are unsaved edits; message: a notice shown
  // above the loaded item.
  async function reload({ ask = false, message } = {}) {
    if (ask && isDirty() && !(await confirmReload(name()))) return false;
    const loaded = await run();
    if (loaded && message) {
      const box = h('div');
      notice(box, 'info', message);
      box.firstChild.classList.add('editor-notice');
      result.prepend(box.firstChild);
    }
    return loaded;
  }

  // Forgets the item: a late answer is dropped.
  function close() {
    loadToken++;
    answer = null;
    model = null;
    tabs = null;
    replace(content);
    replace(result);
  }

  // Resolves true when there is nothing to lose or the user lets it go.
  const mayLeave = async () => !isDirty() || confirmLeave(name());

  return {
    result,
    content,
    reloadButton,
    load: run,
    reload,
    close,
    isDirty,
    mayLeave,
    // Asks before links or the window leave unsaved edits, until `until` aborts.
    guard: (until) => guardLeaving(isDirty, mayLeave, until),
  };
}
