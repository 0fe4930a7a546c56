// The vehicle list (#/vehicles): the game pak in use, "Scan game archive" and
// "Refresh caches" with their progress and Cancel, and every vehicle of the
// defaults grouped by category with a search. Without defaults (a fresh
// install) the screen asks for a scan first; without a game pak it points to
// the overview, where the pak is set.

import { h, replace } from '../../dom.js';
import { icon } from '../../icons.js';
import { areaHref } from '../../areas.js';
import { createProgress } from '../../progress.js';
import { errorBox } from '../../components/error_box.js';
import { badge, card, emptyState, skeleton } from '../../components/ui.js';
import { searchField } from '../../components/controls.js';
import { groupVehicles, vehicleMarks } from './model.js';
import { cancelRefresh, cancelScan, listVehicles, refreshCaches, scanPakDefaults, vehicleInit } from './api.js';
import { FACTORY_RESET } from './factory_reset.js';
import { BACKUPS_PARAM } from './backups_route.js';

const OPERATIONS = {
  scan: {
    label: 'Scan game archive',
    title: 'Scanning the game archive',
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
    label: 'Refresh caches',
    title: 'Reading every vehicle into the cache',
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
    refresh: h('button', { class: 'btn btn-secondary', type: 'button', onclick: () => run('refresh') }, icon('refresh', { size: 16 }), OPERATIONS.refresh.label),
    scan: h('button', { class: 'btn btn-primary', type: 'button', onclick: () => run('scan') }, icon('layers', { size: 16 }), OPERATIONS.scan.label),
    factory: h('button', { class: 'btn btn-secondary', type: 'button', onclick: () => run('factory') }, OPERATIONS.factory.label),
  };
  const backups = h('a', { class: 'btn btn-secondary', href: areaHref('vehicles', BACKUPS_PARAM) }, icon('shield', { size: 16 }), 'Backups');
  replace(actions, backups, buttons.factory, buttons.refresh, buttons.scan);

  const el = h('div', { class: 'veh-page' },
    card({ title: 'Game pak', iconName: 'drive', className: 'veh-pak-card', id: 'veh-pak-card' }, pakBody),
    operation,
    card({ title: 'Vehicles', iconName: 'truck', className: 'veh-list-card', id: 'veh-list-card' },
      h('div', { class: 'toolbar' }, search, count),
      listBody));

  let init = null;
  let vehicles = null;
  let running = null;

  function syncButtons() {
    const pak = init?.pak_found === true;
    for (const [kind, button] of Object.entries(buttons)) {
      button.disabled = !pak || running !== null;
      button.title = !pak ? 'Set the game pak on the overview first' : running && running !== kind ? 'Another operation is running' : '';
    }
  }

  async function refreshData() {
    const [i, l] = await Promise.allSettled([
      vehicleInit(signal),
      listVehicles(signal),
    ]);
    if (signal.aborted) return;
    init = i.status === 'fulfilled' ? i.value ?? {} : null;
    vehicles = l.status === 'fulfilled' ? (Array.isArray(l.value?.vehicles) ? l.value.vehicles : []) : null;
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
    const newCount = Array.isArray(vehicles) ? vehicles.filter((v) => v.isNew).length : 0;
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
        total > 0 && newCount > 0 ? ` · ${newCount} not in the defaults that came with the editor` : ''),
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
    search.disabled = vehicles.length === 0;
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
        h('span', { class: 'veh-tile-marks' }, vehicleMarks(v).map((m) => badge(m.text, m.kind, { title: m.title })))));
  }

  async function run(kind) {
    if (running || init?.pak_found !== true) return;
    const op = OPERATIONS[kind];
    if (op.confirm && !(await op.confirm())) return;
    running = kind;
    syncButtons();
    const progress = createProgress({ title: op.title, cancel: () => op.cancel(signal), describeDone: op.describeDone });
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
