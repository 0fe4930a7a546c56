// "Export configuration…" and "Import configuration…" on a vehicle's page.
// Export saves the loaded values (not unsaved edits) as a configuration file
// with an optional note; import reads a file in through the window's file
// dialog (a path field without one) and opens its preview against this
// vehicle in Configs & snapshots.

import { h } from '../../dom.js';
import { icon } from '../../icons.js';
import { areaHref } from '../../areas.js';
import { showToast, toastError } from '../../toast.js';
import { exportConfig } from './api.js';
import { askExportNote, chooseFile } from './file_choice.js';

// answer(): the vehicle's load answer, or null while none is loaded;
// isDirty(): whether edits are not saved; name(): the vehicle's name.
export function createVehicleConfigActions({ vid, answer, isDirty, name, signal }) {
  const exportButton = h('button', { class: 'btn btn-secondary btn-sm', type: 'button', onclick: exportLoaded },
    icon('save', { size: 16 }), 'Export configuration…');
  const importButton = h('button', { class: 'btn btn-secondary btn-sm', type: 'button', onclick: importFile },
    icon('open', { size: 16 }), 'Import configuration…');

  async function exportLoaded() {
    const loaded = answer();
    if (!loaded) {
      showToast({ kind: 'info', title: 'The vehicle is not loaded yet' });
      return;
    }
    const note = await askExportNote(name(), { unsaved: isDirty() });
    if (note === null) return;
    exportButton.disabled = true;
    try {
      const saved = await exportConfig({
        vehicle_id: vid,
        changes: loaded.configExportMain ?? {},
        wheelChanges: loaded.configExportWheels ?? {},
        soundPrefix: typeof loaded.engineSoundPrefix === 'string' ? loaded.engineSoundPrefix : '',
        author_note: note,
      }, signal);
      showToast({ kind: 'success', title: `Configuration saved as ${saved.filename}`, detail: 'Configs & snapshots lists it, ready to share or apply again.' });
    } catch (error) {
      toastError(error);
    } finally {
      exportButton.disabled = false;
    }
  }

  async function importFile() {
    const path = await chooseFile({ title: `Import a configuration for ${name()}` });
    if (path) location.hash = areaHref('configs', 'preview', path, vid);
  }

  return { el: h('div', { class: 'veh-config-actions' }, exportButton, importButton), exportButton, importButton };
}
