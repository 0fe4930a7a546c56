// Vehicles: the list of the game's vehicles with the archive scan and the cache
// refresh ("#/vehicles"), and the page of one vehicle ("#/vehicles/<vid>") where
// its values are compared with the defaults, edited and saved into the game pak.
// Unsaved edits are guarded when leaving the page or closing the window.

import { h, replace } from '../dom.js';
import { errorBox } from '../components/error_box.js';
import { skeleton } from '../components/ui.js';
import { listVehicles, valueRanges, vehicleInit } from './vehicles/api.js';
import { createCatalogue } from './vehicles/catalogue.js';
import { createVehicleEditor } from './vehicles/editor.js';
import { BACKUPS_PARAM } from './vehicles/backups_route.js';

const listPrefs = { query: '' };

export async function render({ body, actions, params, signal }) {
  const vid = params?.[0];
  if (vid === BACKUPS_PARAM) {
    const { createBackupsView } = await import('./vehicles/backups.js');
    const view = createBackupsView({ signal });
    replace(body, view.el);
    await view.start();
    return;
  }
  if (!vid) {
    const catalogue = createCatalogue({ actions, signal, prefs: listPrefs });
    replace(body, catalogue.el);
    await catalogue.start();
    return;
  }

  replace(body, h('div', { class: 'veh-page' }, h('div', { class: 'card' }, h('div', { class: 'card-body' }, skeleton(4)))));
  // The page needs the known sound sets (init), the vehicle's name and marks
  // (its list record) and what the game's vehicles use (the value ranges);
  // without them it still opens, with the id as its title and no warnings.
  const [init, list, ranges] = await Promise.allSettled([
    vehicleInit(signal),
    listVehicles(signal),
    valueRanges(signal),
  ]);
  if (signal.aborted) return;
  const records = list.status === 'fulfilled' && Array.isArray(list.value?.vehicles) ? list.value.vehicles : [];
  const editor = createVehicleEditor({
    vid,
    catalogue: {
      init: init.status === 'fulfilled' ? init.value : null,
      vehicle: records.find((v) => v?.id === vid) ?? null,
      hints: ranges.status === 'fulfilled' ? ranges.value : null,
    },
    signal,
  });
  const notes = h('div', { class: 'veh-notes' });
  if (init.status === 'rejected') notes.append(errorBox(init.reason, { title: 'The known engine sound sets could not be read' }));
  if (ranges.status === 'rejected') notes.append(errorBox(ranges.reason, { title: 'What the game’s vehicles use could not be read; unusual values are not pointed out' }));
  replace(body, h('div', { class: 'veh-page' }, notes, editor.el));

  editor.guard(signal);
  await editor.load();
}
