// The vehicle page (#/vehicles/<vid>): loads one vehicle (GET
// /api/vehicle/load/<vid>), shows every group of it in tabs with the defaults
// beside the current values, tracks unsaved edits and saves the changed values
// (POST /api/vehicle/save/<vid>), then shows the service's message and loads
// the vehicle again. A failed load or save shows the service's message and
// keeps the edits on screen.

import { h, replace } from '../../dom.js';
import { icon } from '../../icons.js';
import { apiGet, apiPost } from '../../api.js';
import { showToast } from '../../toast.js';
import { areaHref } from '../../areas.js';
import { errorBox } from '../../components/error_box.js';
import { badge, skeleton } from '../../components/ui.js';
import { createTabs, selectField } from '../../components/controls.js';
import { confirmDiscard, confirmReload, createSaveBar, saveResult } from '../../components/save_bar.js';
import { TABS } from './fields_table.js';
import { fieldGroup, fieldTable, valueControl } from './controls.js';
import { allFields, buildSaveRequest, countChanges, frictionFields, tableFields, vehicleFields, vehicleMarks } from './model.js';

// vid: the vehicle id; catalogue: {init, vehicle (its list record or null)}.
export function createVehicleEditor({ vid, catalogue, signal }) {
  const titleEl = h('h2', { class: 'card-title veh-title', id: 'veh-editor-title', text: catalogue.vehicle?.name ?? vid });
  const summary = h('div', { class: 'veh-summary' });
  const result = h('div', { class: 'veh-result' });
  const content = h('div', { class: 'veh-editor-content' }, skeleton(6));
  const reloadButton = h('button', { class: 'btn btn-secondary btn-sm', type: 'button', onclick: () => reload({ ask: true }) },
    icon('refresh', { size: 16 }), 'Reload');
  const el = h('section', { class: 'card veh-editor', id: 'veh-editor', 'aria-labelledby': 'veh-editor-title', dataset: { vid } },
    h('header', { class: 'card-header veh-editor-head' },
      h('a', { class: 'icon-button veh-back', href: areaHref('vehicles'), title: 'All vehicles', 'aria-label': 'All vehicles' }, h('span', { class: 'veh-back-icon' }, icon('arrow', { size: 18 }))),
      h('div', { class: 'veh-heading' }, titleEl, catalogue.vehicle?.name && catalogue.vehicle.name !== vid ? h('span', { class: 'veh-id mono', text: vid }) : null),
      h('div', { class: 'card-actions' }, reloadButton)),
    h('div', { class: 'card-body' }, summary, result, content));

  const prefs = { tab: TABS[0].id, doBackup: true };
  let answer = null;
  let shown = null;
  let controls = new Map(); // field key -> control
  let sound = null; // {select, loaded}
  let tabs = null;
  let tabKeys = {}; // tab id -> keys of the fields it shows
  let bar = null;
  let saving = false;
  let loadToken = 0;

  const editsOf = () => [...controls.values()].map((c) => ({ wheel: c.field.wheel, path: c.field.path, original: c.field.value, value: c.value }));
  const invalidCount = () => [...controls.values()].filter((c) => !c.valid).length;
  const request = () => buildSaveRequest(editsOf(), { doBackup: prefs.doBackup, soundPrefix: sound?.select.value ?? null, loadedSoundPrefix: sound?.loaded ?? null });

  function isDirty() {
    return !!answer && (invalidCount() > 0 || countChanges(request()) > 0);
  }

  async function load({ keepResult = false } = {}) {
    const token = ++loadToken;
    if (!keepResult) replace(result);
    reloadButton.disabled = true;
    replace(content, skeleton(6));
    try {
      const loaded = await apiGet(`/api/vehicle/load/${encodeURIComponent(vid)}`, { quiet: true, signal });
      if (token !== loadToken) return false;
      show(loaded);
      return true;
    } catch (error) {
      if (error?.name === 'AbortError' || token !== loadToken) return false;
      answer = null;
      replace(summary);
      replace(content, errorBox(error, { title: `${vid} could not be opened`, onRetry: () => load() }));
      return false;
    } finally {
      if (token === loadToken) reloadButton.disabled = false;
    }
  }

  function show(loaded) {
    answer = loaded;
    shown = vehicleFields(loaded, { soundPrefixes: catalogue.init?.sound_prefixes });
    controls = new Map();
    const make = (field, compact) => {
      const control = valueControl(field, { compact, onEdit: changed });
      controls.set(field.key, control);
      return control;
    };
    const panels = buildPanels(shown, make, changed);
    sound = panels.sound;
    const present = TABS.filter((t) => panels.byTab[t.id]);
    tabs = createTabs(present.map((t) => ({ id: t.id, label: t.label, panel: panels.byTab[t.id] })), {
      selected: present.some((t) => t.id === prefs.tab) ? prefs.tab : present[0].id,
      label: `Values of ${vid}`,
      onSelect: (id) => {
        prefs.tab = id;
      },
    });
    tabKeys = panels.keys;
    renderSummary();
    bar = saveBar();
    replace(content, h('div', { class: 'veh-tabs' }, tabs.list, tabs.panels), bar.el);
    changed();
  }

  function renderSummary() {
    const v = catalogue.vehicle;
    const differing = allFields(shown).filter((f) => f.status === 'differs').length;
    replace(summary,
      v?.category ? badge(v.category, 'neutral') : null,
      vehicleMarks(v).map((m) => badge(m.text, m.kind, { title: m.title })),
      shown.sound.current ? h('span', { class: 'veh-summary-item' }, 'Engine sound ', h('span', { class: 'mono', text: shown.sound.current })) : null,
      h('span', { class: 'veh-summary-item', dataset: { differing: String(differing) } },
        differing === 0 ? 'All values as by default' : `${differing} ${differing === 1 ? 'value differs' : 'values differ'} from the defaults`));
  }

  // Marks the tabs that hold edits or invalid values and updates the save bar.
  function changed() {
    if (!tabs) return;
    for (const [tab, keys] of Object.entries(tabKeys)) {
      const list = keys.map((k) => controls.get(k)).filter(Boolean);
      const edited = list.some((c) => c.el.classList.contains('is-edited')) || (tab === 'engine' && sound && sound.select.value !== (sound.loaded ?? ''));
      tabs.mark(tab, edited);
      tabs.mark(tab, list.some((c) => !c.valid), 'tab-invalid');
    }
    updateBar();
  }

  function saveBar() {
    return createSaveBar({
      className: 'saves-bar veh-bar',
      backup: { id: 'veh-do-backup', label: 'Back up first', title: 'Keep the old values in a vehicle backup before writing', checked: prefs.doBackup, onChange: (on) => (prefs.doBackup = on) },
      saveLabel: 'Save',
      onDiscard: discardEdits,
      onSave: saveVehicle,
    });
  }

  function updateBar() {
    const invalid = invalidCount();
    const count = countChanges(request());
    bar?.update({ invalid, dirty: invalid > 0 || count > 0, saving, count });
  }

  async function discardEdits() {
    if (await confirmDiscard(vid)) show(answer);
  }

  async function saveVehicle(button, errorSlot) {
    if (saving || !answer || invalidCount() > 0) return;
    const body = request();
    if (countChanges(body) === 0) return;
    saving = true;
    updateBar();
    replace(errorSlot);
    button.setAttribute('aria-busy', 'true');
    try {
      const saved = await apiPost(`/api/vehicle/save/${encodeURIComponent(vid)}`, body, { quiet: true, signal });
      const message = typeof saved?.message === 'string' && saved.message ? saved.message : `Saved ${vid}`;
      showResult(message, body);
      showToast({ kind: 'success', title: message, detail: body.do_backup ? 'The old values were backed up first' : 'No backup was made' });
      saving = false;
      await load({ keepResult: true });
    } catch (error) {
      if (error?.name === 'AbortError') return;
      replace(errorSlot, errorBox(error, { title: `${vid} was not saved` }));
    } finally {
      saving = false;
      button.removeAttribute('aria-busy');
      updateBar();
    }
  }

  function showResult(message, body) {
    const count = countChanges(body);
    replace(result, saveResult({
      className: 'veh-save-result',
      titleClass: 'veh-save-message',
      title: message,
      backupLine: `${count} ${count === 1 ? 'value' : 'values'} written. ${body.do_backup ? 'The old values were kept in a vehicle backup first.' : 'No backup was made.'}`,
      closeLabel: 'Close the save message',
      onClose: () => replace(result),
    }));
  }

  async function reload({ ask = false } = {}) {
    if (ask && isDirty() && !(await confirmReload(vid))) return false;
    return load();
  }

  return { el, load, isDirty };
}

// The tab panels: {byTab: {tab: node}, keys: {tab: [field keys]}, sound};
// onSound() after the engine sound set is changed.
function buildPanels(shown, make, onSound) {
  const byTab = {};
  const keys = {};
  const add = (tab, ...nodes) => {
    const parts = nodes.flat().filter(Boolean);
    if (parts.length === 0) return;
    byTab[tab] ??= h('div', { class: 'veh-panel' });
    byTab[tab].append(...parts);
  };
  const tracked = (tab, fields) => {
    keys[tab] ??= [];
    keys[tab].push(...fields.map((f) => f.key));
  };
  const group = (g, intro) => {
    tracked(g.tab, g.fields);
    return fieldGroup({ title: g.title, id: g.id, fields: g.fields, make, intro });
  };
  const groupsOf = (tab) => shown.groups.filter((g) => g.tab === tab);

  // Engine & drivetrain, with the engine sound set.
  const sound = soundControl(shown.sound, onSound);
  add('engine', groupsOf('engine').map((g) => group(g)), sound.el);

  // Gearbox: parameters and the forward gears.
  add('gearbox', groupsOf('gearbox').map((g) => group(g)));
  if (shown.gears.rows.length) {
    tracked('gearbox', tableFields(shown.gears));
    add('gearbox', section('Forward gears', 'veh-gears', fieldTable({ caption: 'Forward gears', columns: shown.gears.columns, rows: shown.gears.rows, make })));
  }

  add('fuel', groupsOf('fuel').map((g) => group(g)));

  // Suspension in either of its forms, and the centre of mass.
  if (shown.suspension.rows.length) {
    tracked('suspension', tableFields(shown.suspension));
    const title = shown.suspension.type === 'axleCollection' ? 'Suspension by axle' : 'Suspension, front and rear';
    add('suspension', section(title, 'veh-suspension', fieldTable({ caption: title, columns: shown.suspension.columns, rows: shown.suspension.rows, make })));
  } else {
    add('suspension', section('Suspension', 'veh-suspension', h('p', { class: 'muted', text: 'This vehicle’s file has no suspension values.' })));
  }
  add('suspension', groupsOf('suspension').map((g) => group(g, 'A value here adds the centre-of-mass block to the vehicle when it has none.')));

  // Wheels: the slots on the vehicle, then every wheel file with its friction.
  if (shown.slots.rows.length) {
    tracked('wheels', tableFields(shown.slots));
    add('wheels', section('Wheel slots', 'veh-slots', fieldTable({
      caption: 'Wheel slots',
      columns: shown.slots.columns,
      rows: shown.slots.rows.map((r) => ({ ...r, sub: r.geomName })),
      extra: [{ label: 'Position', value: (r) => r.side }],
      make,
    })));
  }
  for (const wheel of shown.wheels) {
    tracked('wheels', wheel.fields);
    const friction = wheel.friction;
    tracked('wheels', frictionFields(friction));
    add('wheels', h('section', { class: 'veh-wheel', dataset: { wheel: wheel.name }, 'aria-label': `Wheel ${wheel.name}` },
      h('header', { class: 'veh-wheel-head' },
        h('h3', { class: 'veh-group-title', text: `Wheel ${wheel.name}` }),
        wheel.model ? h('span', { class: 'veh-wheel-model mono', title: 'Wheel model', text: wheel.model }) : null),
      wheel.fields.length ? h('div', { class: 'veh-grid' }, wheel.fields.map((f) => make(f, false).el)) : null,
      friction.surfaces.length
        ? [h('h4', { class: 'veh-subtitle', text: 'Friction by surface' }),
            fieldTable({
              caption: `Friction of wheel ${wheel.name}`,
              className: 'veh-friction',
              columns: friction.columns,
              rows: friction.surfaces.map((s) => ({ label: s.label, cells: Object.fromEntries(friction.columns.map((c) => [c.key, friction.cells[`${s.key}|${c.key}`] ?? null])) })),
              make,
            })]
        : h('p', { class: 'muted small', text: 'No friction table in this wheel’s file.' })));
  }
  if (!byTab.wheels) add('wheels', h('p', { class: 'muted', text: 'No wheel slots or wheel files were found for this vehicle.' }));

  add('equipment', groupsOf('equipment').map((g) => group(g)));

  for (const tab of TABS) {
    if (!byTab[tab.id] && tab.id !== 'equipment') add(tab.id, h('p', { class: 'muted', text: 'Nothing to show for this vehicle.' }));
  }
  return { byTab, keys, sound };
}

function section(title, className, ...body) {
  return h('section', { class: ['veh-group', className], 'aria-label': title }, h('h3', { class: 'veh-group-title', text: title }), body);
}

// The engine sound set: chosen from the prefixes the defaults know. Without
// quoted sound names in the file there is nothing the service can rename.
function soundControl(s, onChange) {
  const loaded = s.current;
  const options = s.options.map((p) => ({ value: p, label: p === s.default ? `${p} (default)` : p }));
  if (!loaded) options.unshift({ value: '', label: 'No engine sound in this vehicle’s file' });
  const select = selectField({ label: 'Engine sound set', options, value: loaded ?? '', onChange: () => {
    mark();
    onChange();
  } });
  select.select.disabled = !loaded;
  select.select.name = 'engineSoundPrefix';
  const note = h('div', { class: 'veh-note' });
  const mark = () => {
    const value = select.select.value;
    select.el.classList.toggle('is-edited', value !== (loaded ?? ''));
    const differs = !!s.default && value !== '' && value !== s.default;
    select.el.dataset.status = !s.default ? 'unknown' : differs ? 'differs' : 'same';
    replace(note, differs ? h('span', { class: 'veh-default' }, h('span', { class: 'veh-default-label', text: 'Default ' }), h('span', { class: 'mono', text: s.default })) : null);
    note.hidden = !differs;
  };
  select.el.classList.add('veh-field');
  select.el.append(note);
  mark();
  const el = h('section', { class: 'veh-group', dataset: { group: 'sound' }, 'aria-label': 'Engine sound' },
    h('h3', { class: 'veh-group-title', text: 'Engine sound' }),
    h('div', { class: 'veh-grid' }, select.el));
  return { el, select: select.select, loaded };
}
