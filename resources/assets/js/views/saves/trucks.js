// The Trucks section: every truck of the save view, named as the vehicle list
// names it where the manifest knows it, with its owned count (edited), where its
// copies are deployed, its lock state and the extra-content mark, with a search
// and a filter. The lock switch exists only where the save rule reads it (no
// copies left of a truck the save owned); what a save will do to the lock is
// said only while the count is valid.

import { h } from '../../dom.js';
import { badge } from '../../components/ui.js';
import { searchField, selectField, switchField } from '../../components/controls.js';
import { numberField } from './controls.js';
import { TRUCK_FILTERS, filterTrucks, formatCount, lockEditable, truckName } from './model.js';

const MAX_COPIES = 99;

// prefs {query, show} outlive a reload of the slot, so the list stays filtered.
export function trucksPanel(ctx, prefs) {
  const loaded = new Map(ctx.view.trucks.map((t) => [t.id, t]));
  const rows = ctx.state.trucks.map((edit) => {
    const viewed = loaded.get(edit.id) ?? { id: edit.id, name: edit.id, count: 0, deployed: 0, deployedMaps: [] };
    const truck = { ...viewed, name: truckName(viewed, ctx.catalogue.truckNames) };
    return { truck, edit, el: truckRow(ctx, truck, edit, () => apply()) };
  });

  const shown = h('span', { class: 'toolbar-count', role: 'status' });
  const search = searchField({ ariaLabel: 'Search trucks', prefs, onSearch: () => apply() });
  const filter = selectField({
    ariaLabel: 'Show',
    options: TRUCK_FILTERS,
    value: prefs.show ?? 'all',
    onChange: (value) => {
      prefs.show = value;
      apply();
    },
  });
  const empty = h('tr', { class: 'saves-trucks-empty' }, h('td', { colspan: '4', class: 'muted', text: 'No truck matches the search.' }));

  function apply() {
    const visible = new Set(filterTrucks(rows, { query: search.value, show: filter.select.value }));
    for (const row of rows) row.el.hidden = !visible.has(row);
    empty.hidden = visible.size > 0;
    const owned = rows.filter((r) => r.edit.count > 0).length;
    shown.textContent = `Showing ${formatCount(visible.size)} of ${formatCount(rows.length)} · ${formatCount(owned)} owned`;
  }

  const panel = h('div', { class: 'saves-section saves-trucks' },
    h('div', { class: 'toolbar' }, search, filter.el, shown),
    h('div', { class: 'table-wrap' }, h('table', { class: 'data-table saves-trucks-table' },
      h('thead', null, h('tr', null,
        h('th', { scope: 'col', text: 'Truck' }),
        h('th', { scope: 'col', class: 'num-cell', text: 'Owned' }),
        h('th', { scope: 'col', text: 'Deployed' }),
        h('th', { scope: 'col', text: 'Lock' }))),
      h('tbody', null, rows.map((r) => r.el), empty))));
  apply();
  return panel;
}

// onCount() after the owned count changed: it changes the "Owned" filter and the summary.
function truckRow(ctx, truck, edit, onCount) {
  const lockCell = h('td', { class: 'saves-lock-cell' });
  const warn = h('div', { class: 'saves-row-note', role: 'status' });
  const lockSwitch = switchField({
    label: 'Locked',
    checked: edit.locked,
    title: 'Whether the truck is locked in the store once no copy is owned',
    onChange: (on) => {
      edit.locked = on;
      ctx.changed();
    },
  });
  lockSwitch.input.setAttribute('aria-label', `Locked: ${truck.name}`);

  let countValid = true;
  const renderLock = () => {
    const loadedLock = () => (truck.locked ? badge('Locked', 'warning') : truck.unlocked ? badge('Unlocked', 'success') : h('span', { class: 'muted', text: '—' }));
    if (!countValid) {
      lockCell.replaceChildren(loadedLock());
      warn.textContent = '';
      return;
    }
    if (lockEditable(edit.count, truck.count)) {
      lockSwitch.input.checked = edit.locked;
      lockCell.replaceChildren(lockSwitch.el);
    } else if (edit.count > 0 && truck.locked) {
      lockCell.replaceChildren(badge('Unlocks on save', 'info'));
    } else {
      lockCell.replaceChildren(loadedLock());
    }
    warn.textContent = edit.count < truck.deployed
      ? `Only ${formatCount(edit.count)} of ${formatCount(truck.deployed)} deployed copies stay on each map`
      : '';
  };

  const count = numberField({
    ariaLabel: `Owned copies of ${truck.name}`,
    value: edit.count,
    min: 0,
    max: MAX_COPIES,
    compact: true,
    onValue: (n) => {
      edit.count = n;
      renderLock();
      ctx.changed();
      onCount();
    },
    onValidity: (valid) => {
      countValid = valid;
      renderLock();
      ctx.setValid(`truck.${truck.id}`, valid);
    },
  });

  const maps = Array.isArray(truck.deployedMaps) ? truck.deployedMaps : [];
  const row = h('tr', { dataset: { truck: truck.id } },
    h('th', { scope: 'row', class: 'saves-truck-name' },
      h('div', { class: 'saves-truck-title' }, h('span', { text: truck.name }), truck.isExtra ? badge('Extra content', 'info') : null),
      h('div', { class: 'saves-truck-id mono', text: truck.id })),
    h('td', { class: 'num-cell' }, count.el, warn),
    h('td', { class: 'saves-deployed' },
      truck.deployed > 0
        ? [h('span', { class: 'saves-deployed-count', text: formatCount(truck.deployed) }), h('span', { class: 'saves-deployed-maps', text: maps.join(', ') })]
        : h('span', { class: 'muted', text: '—' })),
    lockCell);
  renderLock();
  return row;
}
