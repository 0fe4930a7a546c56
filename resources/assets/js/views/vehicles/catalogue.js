// The vehicle list (#/vehicles): the game pak in use, "Scan game archive" and
// "Read vehicles again" with their progress and Cancel, and every vehicle of
// the defaults grouped by category with a search, the edited ones marked with
// how many values differ from their defaults. Without defaults (a fresh
// install) the screen asks for a scan first and offers nothing to search;
// without a game pak it points to the overview, where the pak is set.

import { h, replace } from '../../dom.js';
import { icon } from '../../icons.js';
import { areaHref } from '../../areas.js';
import { createProgress } from '../../progress.js';
import { errorBox } from '../../components/error_box.js';
import { badge, card, emptyState, skeleton } from '../../components/ui.js';
import { searchField } from '../../components/controls.js';
import { groupVehicles, vehicleMarks } from './model.js';
import { cancelRefresh, cancelScan, editedVehicles, listVehicles, refreshCaches, scanPakDefaults, vehicleInit } from './api.js';
import { FACTORY_RESET } from './factory_reset.js';
import { BACKUPS_PARAM } from './backups_route.js';

const OPERATIONS = {
  scan: {
    label: 'Scan game archive',
    title: 'Scanning the game archive',
    finalTitles: { done: 'Game archive scanned', cancelled: 'Scan cancelled', error: 'Scan failed' },
    start: scanPakDefaults,
    cancel: cancelScan,
    describeDone: (e) => {
      const parts = [`Scanned ${e.total ?? 0} ${e.total === 1 ? 'vehicle' : 'vehicles'}`, `${e.new_count ?? 0} new`];
      if (e.failed) parts.push(`${e.failed} failed`);
      return parts.join(' · ');
    },
    failures: (e) => (Array.isArray(e.failures) ? e.failures.map((id) => ({ id: String(id), reason: '' })) : []),
  },
  refresh: {
    label: 'Read vehicles again',
    hint: 'Reads every vehicle’s files from the game pak again, for example after a game update',
    title: 'Reading every vehicle from the game pak',
    finalTitles: { done: 'Vehicles read again', cancelled: 'Reading cancelled', error: 'Reading failed' },
    start: refreshCaches,
    cancel: cancelRefresh,
    describeDone: (e) => {
      const parts = [`${e.ok ?? 0} ${e.ok === 1 ? 'vehicle' : 'vehicles'} read`];
      if (e.failed) parts.push(`${e.failed} failed`);
      return parts.join(' · ');
    },
    failures: (e) => (Array.isArray(e.failures) ? e.failures.map((f) => ({ id: String(f?.id ?? ''), reason: String(f?.reason ?? '') })) : []),
  },
  factory: FACTORY_RESET,
};

// prefs {query} outlives the screen, so the list comes back filtered.
export function createCatalogue({ actions, signal, prefs }) {
  const pakBody = h('div', { class: 'veh-pak' }, skeleton(2));
  const operation = h('div', { class: 'veh-operation', id: 'veh-operation' });
  const listBody = h('div', { class: 'veh-list-body' }, skeleton(5));
  const count = h('span', { class: 'toolbar-count', role: 'status' });
  const search = searchField({ ariaLabel: 'Search vehicles', prefs, onSearch: () => renderList() });

  const buttons = {
    refresh: h('button', { class: 'btn btn-secondary', type: 'button', title: OPERATIONS.refresh.hint, onclick: () => run('refresh') }, icon('refresh', { size: 16 }), OPERATIONS.refresh.label),
    scan: h('button', { class: 'btn btn-primary', type: 'button', onclick: () => run('scan') }, icon('layers', { size: 16 }), OPERATIONS.scan.label),
    factory: h('button', { class: 'btn btn-secondary', type: 'button', onclick: () => run('factory') }, OPERATIONS.factory.label),
  };
  const backups = h('a', { class: 'btn btn-secondary', href: areaHref('vehicles', BACKUPS_PARAM) }, icon('shield', { size: 16 }), 'Backups');
  // Why the buttons are unavailable, in words beside them.
  const why = h('span', { class: 'page-actions-why muted small', role: 'status' });
  replace(actions, why, backups, buttons.factory, buttons.refresh, buttons.scan);
  const toolbar = h('div', { class: 'toolbar' }, search, count);

  const el = h('div', { class: 'veh-page' },
    card({ title: 'Game pak', iconName: 'drive', className: 'veh-pak-card', id: 'veh-pak-card' }, pakBody),
    operation,
    card({ title: 'Vehicles', iconName: 'truck', className: 'veh-list-card', id: 'veh-list-card' },
      toolbar,
      listBody));

  let init = null;
  let vehicles = null;
  let edited = {};
  let running = null;

  function syncButtons() {
    const pak = init?.pak_found === true;
    // Before the first scan the notice below offers it; one button is enough.
    buttons.scan.hidden = pak && Array.isArray(vehicles) && vehicles.length === 0;
    for (const button of Object.values(buttons)) button.disabled = !pak || running !== null;
    why.textContent = !pak ? 'Set the game pak on the overview first' : running ? 'Wait until the operation below ends' : '';
  }

  async function refreshData() {
    const [i, l, e] = await Promise.allSettled([
      vehicleInit(signal),
      listVehicles(signal),
      editedVehicles(signal),
    ]);
    if (signal.aborted) return;
    init = i.status === 'fulfilled' ? i.value ?? {} : null;
    vehicles = l.status === 'fulfilled' ? (Array.isArray(l.value?.vehicles) ? l.value.vehicles : []) : null;
    // Without the counts the list still shows, only without the edited marks.
    edited = e.status === 'fulfilled' && e.value?.vehicles && typeof e.value.vehicles === 'object' ? e.value.vehicles : {};
    if (init) renderPak();
    else replace(pakBody, errorBox(i.reason, { title: 'The vehicle editor could not start', onRetry: () => refreshData() }));
    if (vehicles) {
      renderList();
    } else {
      replace(count);
      replace(listBody, errorBox(l.reason, { title: 'The vehicles could not be listed', onRetry: () => refreshData() }));
    }
    syncButtons();
  }

  function renderPak() {
    const found = init.pak_found === true && typeof init.pak_path === 'string';
    const total = Number(init.vehicle_count) || 0;
    const bundled = Number(init.bundled_count) || 0;
    const newCount = Array.isArray(vehicles) && bundled > 0 ? vehicles.filter((v) => v.isNew).length : 0;
    const editedCount = Object.keys(edited).length;
    pakBody.dataset.state = found ? 'found' : 'not-found';
    if (!found) {
      replace(pakBody, emptyState({
        compact: true,
        iconName: 'drive',
        title: 'No game pak found',
        text: 'The vehicle editor reads and changes the game’s default_other.pak. Set where it is on the overview, then come back here.',
        actions: h('a', { class: 'btn btn-secondary', href: areaHref('home') }, 'Set the game pak on the overview', icon('arrow', { size: 16 })),
      }));
      return;
    }
    replace(pakBody,
      h('div', { class: 'veh-pak-row' },
        badge('Found', 'success'),
        h('span', { class: 'mono path-text', title: init.pak_path, text: init.pak_path })),
      h('p', { class: 'veh-pak-facts muted' },
        total === 0 ? 'No vehicle defaults yet.' : `${total} ${total === 1 ? 'vehicle has' : 'vehicles have'} defaults`,
        total > 0 && editedCount > 0 ? ` · ${editedCount} edited` : '',
        total > 0 && newCount > 0 ? ` · ${newCount} found by your scan that the editor did not know` : ''),
      total === 0
        ? h('div', { class: 'veh-scan-first', role: 'note' },
            h('span', { class: 'veh-scan-first-icon' }, icon('info', { size: 20 })),
            h('div', { class: 'veh-scan-first-text' },
              h('strong', { text: 'Scan the game archive first.' }),
              h('span', { text: ' The editor learns each vehicle’s default values from the game pak; until then there is nothing to list or compare.' })),
            h('button', { class: 'btn btn-primary', type: 'button', onclick: () => run('scan') }, OPERATIONS.scan.label))
        : null);
  }

  function renderList() {
    if (!vehicles) return;
    const groups = groupVehicles(vehicles, search.value);
    const shown = groups.reduce((n, g) => n + g.vehicles.length, 0);
    count.textContent = vehicles.length ? `Showing ${shown} of ${vehicles.length}` : '';
    toolbar.hidden = vehicles.length === 0;
    if (vehicles.length === 0) {
      replace(listBody, emptyState({
        compact: true,
        iconName: 'truck',
        title: 'No vehicles yet',
        text: init?.pak_found
          ? 'Choose “Scan game archive” to read the vehicles and their default values from the game pak.'
          : 'Vehicles are listed once the game pak is set and scanned.',
      }));
      return;
    }
    if (groups.length === 0) {
      replace(listBody, h('p', { class: 'muted veh-no-match', text: 'No vehicle matches the search.' }));
      return;
    }
    replace(listBody, groups.map(({ category, vehicles: list }) => {
      const headingId = `veh-cat-${category.replace(/[^a-z0-9]+/gi, '-').toLowerCase()}`;
      return h('section', { class: 'veh-category', dataset: { category }, 'aria-labelledby': headingId },
        h('h3', { class: 'veh-category-title', id: headingId }, h('span', { text: category }), h('span', { class: 'veh-category-count', text: String(list.length) })),
        h('ul', { class: 'tile-grid veh-tiles' }, list.map(vehicleTile)));
    }));
  }

  function vehicleTile(v) {
    return h('li', null,
      h('a', { class: 'tile veh-tile', href: areaHref('vehicles', v.id), dataset: { vid: v.id } },
        h('span', { class: 'tile-icon' }, icon('truck', { size: 18 })),
        h('span', { class: 'veh-tile-text' },
          h('span', { class: 'veh-tile-name', text: v.name || v.id }),
          h('span', { class: 'veh-tile-id mono', text: v.id })),
        h('span', { class: 'veh-tile-marks' },
          vehicleMarks(v, { edited: Number(edited[v.id]) || 0, bundledCount: Number(init?.bundled_count) || 0 }).map((m) => badge(m.text, m.kind, { title: m.title })))));
  }

  async function run(kind) {
    if (running || init?.pak_found !== true) return;
    const op = OPERATIONS[kind];
    if (op.confirm && !(await op.confirm())) return;
    running = kind;
    syncButtons();
    const progress = createProgress({ title: op.title, finalTitles: op.finalTitles, cancel: () => op.cancel(signal), describeDone: op.describeDone });
    progress.el.dataset.operation = kind;
    const failures = h('div', { class: 'veh-failures' });
    replace(operation, h('div', { class: 'veh-operation-box' }, progress.el, failures));
    try {
      const last = await progress.run((onEvent) => op.start(onEvent, signal));
      if (last?.type === 'done') {
        const failed = op.failures(last);
        if (failed.length) {
          replace(failures, h('details', { class: 'veh-failure-list' },
            h('summary', { text: op.failureTitle?.(failed.length) ?? `${failed.length} ${failed.length === 1 ? 'vehicle' : 'vehicles'} could not be read` }),
            h('ul', null, failed.map((f) => h('li', null, h('span', { class: 'mono', text: f.id }), f.reason ? ` — ${f.reason}` : '')))));
        }
        await refreshData();
      }
    } catch (error) {
      if (error?.name !== 'AbortError') throw error;
    } finally {
      running = null;
      if (!signal.aborted) syncButtons();
    }
  }

  return { el, start: refreshData };
}
