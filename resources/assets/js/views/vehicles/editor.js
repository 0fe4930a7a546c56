// The vehicle page (#/vehicles/<vid>): one vehicle loaded through the shared
// editor flow, every group of it in tabs with the defaults beside the current
// values, its edits kept in VehicleEdits, the changed values saved, then the
// service's message shown and the vehicle loaded again. A failed load or save
// shows the service's message and keeps the edits on screen.

import { h, replace } from '../../dom.js';
import { icon } from '../../icons.js';
import { areaHref } from '../../areas.js';
import { badge } from '../../components/ui.js';
import { selectField } from '../../components/controls.js';
import { changeTable } from '../../components/change_table.js';
import { createItemEditor } from '../../components/item_editor.js';
import { TABS } from './labels.js';
import { fieldGroup, fieldTable, valueControl } from './controls.js';
import { VehicleEdits, fieldsByTab, vehicleFields, vehicleMarks } from './model.js';
import { loadVehicle, saveVehicle } from './api.js';
import { createResetControl } from './reset.js';
import { pickerLists, tirePicker } from './tire_picker.js';
import { requestAutosave } from '../configs/api.js';
import { createVehicleConfigActions } from '../configs/vehicle_actions.js';

// vid: the vehicle id; catalogue: {init, vehicle (its list record or null),
// hints (the value ranges and choices, or null), edited (how many of its
// values differed from the defaults when the list was read)}.
export function createVehicleEditor({ vid, catalogue, signal }) {
  const displayName = catalogue.vehicle?.name || vid;
  const titleEl = h('h2', { class: 'card-title veh-title', id: 'veh-editor-title', text: displayName });
  const summary = h('div', { class: 'veh-summary' });
  const prefs = { tab: TABS[0].id, doBackup: true };
  let loaded = null;
  let shownNow = null;
  const lists = pickerLists(vid, signal);

  const editor = createItemEditor({
    name: () => displayName,
    load: (until) => loadVehicle(vid, until),
    open,
    save,
    backup: { title: 'Keep the old values in a vehicle backup before writing' },
    prefs,
    signal,
    onLoaded: (answer) => {
      loaded = answer;
      if (!answer) replace(summary);
    },
    onChange: (edits) => renderSummary(shownNow, edits),
  });
  const reset = createResetControl({ vid, name: displayName, answer: () => loaded, isDirty: () => editor.isDirty(), reload: (message) => {
    // The autosave then holds the values the reset left.
    requestAutosave();
    return editor.reload({ message });
  }, signal });
  const configActions = createVehicleConfigActions({
    vid,
    answer: () => loaded,
    isDirty: () => editor.isDirty(),
    name: () => displayName,
    signal,
  });

  const el = h('section', { class: 'card veh-editor', id: 'veh-editor', 'aria-labelledby': 'veh-editor-title', dataset: { vid } },
    h('header', { class: 'card-header veh-editor-head' },
      h('a', { class: 'icon-button veh-back', href: areaHref('vehicles'), title: 'All vehicles', 'aria-label': 'All vehicles' }, h('span', { class: 'veh-back-icon' }, icon('arrow', { size: 18 }))),
      h('div', { class: 'veh-heading' }, titleEl, catalogue.vehicle?.name && catalogue.vehicle.name !== vid ? h('span', { class: 'veh-id mono', text: vid }) : null),
      h('div', { class: 'card-actions' }, configActions.el, reset.button, editor.reloadButton)),
    h('div', { class: 'card-body' }, summary, editor.result, editor.content));

  // The edits and the tabs of a load answer.
  function open(answer, changed) {
    const shown = vehicleFields(answer, { soundPrefixes: catalogue.init?.sound_prefixes, hints: catalogue.hints ?? {} });
    const edits = new VehicleEdits(shown);
    const make = (field, compact) => valueControl(field, edits, { compact, onEdit: changed });
    const picker = (wheel) => tirePicker({ vid, wheel: wheel.name, field: wheel.modelField, edits, onEdit: changed, lists });
    const panels = buildPanels(shown, edits, make, changed, picker);
    const keys = fieldsByTab(shown);
    shownNow = shown;
    renderSummary(shown, edits);
    return {
      model: edits,
      label: `Values of ${displayName}`,
      tabs: TABS.filter((t) => panels[t.id]).map((t) => ({
        id: t.id,
        label: t.label,
        panel: panels[t.id],
        edited: () => edits.anyEdited(keys[t.id] ?? []) || (t.id === 'engine' && edits.soundEdited()),
        invalid: () => edits.anyInvalid(keys[t.id] ?? []),
      })),
    };
  }

  async function save(edits, { doBackup, signal: until }) {
    const body = edits.request(doBackup);
    const rows = edits.changeRows();
    await saveVehicle(vid, body, until);
    requestAutosave();
    const changes = `${rows.length} ${rows.length === 1 ? 'change' : 'changes'}`;
    return {
      title: `${displayName} saved · ${changes}`,
      backupLine: doBackup ? 'The old values were kept in a vehicle backup first.' : 'No backup was made before saving.',
      body: changeTable(rows, { caption: `Changes saved to ${displayName}`, groupTitle: 'Part' }),
      toast: { title: `${displayName} saved`, detail: doBackup ? 'The old values were backed up first' : 'No backup was made' },
    };
  }

  // The header line: the vehicle's marks and how many of its values differ
  // from the defaults, as edited now (unsaved edits included).
  function renderSummary(shown, edits) {
    if (!shown) return;
    const v = catalogue.vehicle;
    const differing = edits.differingCount();
    const pending = edits.isDirty();
    const marks = vehicleMarks(v, { bundledCount: Number(catalogue.init?.bundled_count) || 0 });
    replace(summary,
      v?.category ? badge(v.category, 'neutral') : null,
      marks.map((m) => badge(m.text, m.kind, { title: m.title })),
      shown.sound.current ? h('span', { class: 'veh-summary-item' }, 'Engine sound ', h('span', { class: 'mono', text: shown.sound.current })) : null,
      h('span', { class: 'veh-summary-item', dataset: { differing: String(differing) } },
        differing === 0 ? 'All values as by default' : `${differing} ${differing === 1 ? 'value differs' : 'values differ'} from the defaults`,
        pending ? h('span', { class: 'muted', text: ' (with your unsaved changes)' }) : null));
  }

  return { el, load: editor.load, isDirty: editor.isDirty, mayLeave: editor.mayLeave, guard: editor.guard };
}

// The tab panels by tab id; onSound() after the engine sound set is changed.
// picker(wheel) makes the tire picker of a wheel with a model field.
function buildPanels(shown, edits, make, onSound, picker) {
  const byTab = {};
  const add = (tab, ...nodes) => {
    const parts = nodes.flat().filter(Boolean);
    if (parts.length === 0) return;
    byTab[tab] ??= h('div', { class: 'veh-panel' });
    byTab[tab].append(...parts);
  };
  const group = (g, intro) => fieldGroup({ title: g.title, id: g.id, fields: g.fields, make, intro });
  const groupsOf = (tab) => shown.groups.filter((g) => g.tab === tab);

  // Engine & drivetrain, with the engine sound set.
  add('engine', groupsOf('engine').map((g) => group(g)), soundControl(shown.sound, edits, onSound));

  // Gearbox: parameters and the forward gears.
  add('gearbox', groupsOf('gearbox').map((g) => group(g)));
  if (shown.gears.rows.length) {
    add('gearbox', section('Forward gears', 'veh-gears', fieldTable({ caption: 'Forward gears', columns: shown.gears.columns, rows: shown.gears.rows, make })));
  }

  add('fuel', groupsOf('fuel').map((g) => group(g)));

  // Suspension in either of its forms, and the centre of mass.
  if (shown.suspension.rows.length) {
    const title = shown.suspension.type === 'axleCollection' ? 'Suspension by axle' : 'Suspension, front and rear';
    add('suspension', section(title, 'veh-suspension', fieldTable({ caption: title, columns: shown.suspension.columns, rows: shown.suspension.rows, make })));
  } else {
    add('suspension', section('Suspension', 'veh-suspension', h('p', { class: 'muted', text: 'This vehicle’s file has no suspension values.' })));
  }
  add('suspension', groupsOf('suspension').map((g) => group(g, 'A value here adds the centre-of-mass block to the vehicle when it has none.')));

  // Wheels: the slots on the vehicle, then every wheel file with its friction.
  if (shown.slots.rows.length) {
    add('wheels', section('Wheel slots', 'veh-slots', fieldTable({
      caption: 'Wheel slots',
      columns: shown.slots.columns,
      rows: shown.slots.rows.map((r) => ({ ...r, sub: r.geomName })),
      extra: [{ label: 'Position', value: (r) => r.position }],
      make,
    })));
  }
  for (const wheel of shown.wheels) {
    const friction = wheel.friction;
    add('wheels', h('section', { class: 'veh-wheel', dataset: { wheel: wheel.name }, 'aria-label': `Wheel ${wheel.name}` },
      h('header', { class: 'veh-wheel-head' },
        h('h3', { class: 'veh-group-title', text: `Wheel ${wheel.name}` }),
        wheel.modelField ? picker(wheel).el : wheel.model ? h('span', { class: 'veh-wheel-model mono', title: 'Wheel model', text: wheel.model }) : null),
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
  return byTab;
}

function section(title, className, ...body) {
  return h('section', { class: ['veh-group', className], 'aria-label': title }, h('h3', { class: 'veh-group-title', text: title }), body);
}

// The engine sound set: chosen from the prefixes the defaults know. Without
// quoted sound names in the file there is nothing the service can rename.
function soundControl(s, edits, onChange) {
  const loaded = s.current;
  const options = s.options.map((p) => ({ value: p, label: p === s.default ? `${p} (default)` : p }));
  if (!loaded) options.unshift({ value: '', label: 'No engine sound in this vehicle’s file' });
  const select = selectField({ label: 'Engine sound set', options, value: edits.state.sound, onChange: (value) => {
    edits.setSound(value);
    mark();
    onChange();
  } });
  select.select.disabled = !loaded;
  select.select.name = 'engineSoundPrefix';
  const note = h('div', { class: 'veh-note' });
  const mark = () => {
    const value = edits.state.sound;
    select.el.classList.toggle('is-edited', edits.soundEdited());
    const differs = !!s.default && value !== '' && value !== s.default;
    select.el.dataset.status = !s.default ? 'unknown' : differs ? 'differs' : 'same';
    replace(note, differs ? h('span', { class: 'veh-default' }, h('span', { class: 'veh-default-label', text: 'Default ' }), h('span', { class: 'mono', text: s.default })) : null);
    note.hidden = !differs;
  };
  select.el.classList.add('veh-field');
  select.el.append(note);
  mark();
  return h('section', { class: 'veh-group', dataset: { group: 'sound' }, 'aria-label': 'Engine sound' },
    h('h3', { class: 'veh-group-title', text: 'Engine sound' }),
    h('div', { class: 'veh-grid' }, select.el));
}
