// "Reset to defaults" on the vehicle page: a confirmation that lists what the
// reset will change, worked out here from the load answer's current and
// default values (the service writes its backup entry at once), then the
// reset and the vehicle loaded again with the service's message.

import { h } from '../../dom.js';
import { icon } from '../../icons.js';
import { showToast, toastError } from '../../toast.js';
import { confirmDialog } from '../../components/controls.js';
import { vehicleFields } from './model.js';
import { resetPreview } from './backups_model.js';
import { resetVehicle } from './backups_api.js';

// name: the vehicle's display name; answer(): the last load answer or null; isDirty(): unsaved edits on the page;
// reload(message): loads the vehicle again and shows `message` above it.
export function createResetControl({ vid, name = vid, answer, isDirty, reload, signal }) {
  const button = h('button', { class: 'btn btn-secondary btn-sm veh-reset', type: 'button', onclick: () => run() },
    icon('refresh', { size: 16 }), 'Reset to defaults');

  async function run() {
    const loaded = answer();
    if (!loaded) return;
    const rows = resetPreview(vehicleFields(loaded));
    const ok = await confirmDialog({
      title: `Reset ${name} to its defaults?`,
      text: [
        rows.length
          ? `${rows.length} ${rows.length === 1 ? 'value goes' : 'values go'} back to the default:`
          : 'Every value already matches its default; the vehicle’s files are written again all the same.',
        'The current values are kept in a backup entry first, so you can undo this under Backups.',
        isDirty() ? 'Your unsaved changes on this page will be lost.' : null,
      ],
      details: rows.length ? previewTable(rows) : null,
      confirmLabel: 'Reset to defaults',
      danger: true,
    });
    if (!ok) return;
    button.disabled = true;
    button.setAttribute('aria-busy', 'true');
    try {
      const done = await resetVehicle(vid, signal);
      // The service's message names the vehicle by its id; the player knows it by its name.
      const files = typeof done?.message === 'string' ? done.message.match(/\((\d+) file/) : null;
      const message = files
        ? `${name} is back to its defaults (${files[1]} ${files[1] === '1' ? 'file' : 'files'} written).`
        : `${name} is back to its defaults.`;
      showToast({ kind: 'success', title: message, detail: 'The old values are in a backup entry' });
      await reload(message);
    } catch (error) {
      if (error?.name !== 'AbortError') toastError(error);
    } finally {
      button.disabled = false;
      button.removeAttribute('aria-busy');
    }
  }

  return { button };
}

function previewTable(rows) {
  return h('div', { class: 'table-wrap veh-reset-preview' },
    h('table', { class: 'data-table' },
      h('caption', { class: 'visually-hidden', text: 'Values the reset changes' }),
      h('thead', null, h('tr', null, h('th', { scope: 'col', text: 'Value' }), h('th', { scope: 'col', text: 'Now' }), h('th', { scope: 'col', text: 'Default' }))),
      h('tbody', null, rows.map((r) => h('tr', null,
        h('th', { scope: 'row' }, r.label, r.where ? h('span', { class: 'veh-row-sub', text: ` ${r.where}` }) : null),
        h('td', { class: 'mono', text: r.old }),
        h('td', { class: 'mono', text: r.new }))))));
}
