// Configs & snapshots ("#/configs"): the autosave with "Re-apply my edits",
// the vehicle configuration files with their preview and apply, and the
// editor snapshots. "#/configs/preview/<file path>[/<vehicle id>]" opens a
// file's preview (against that vehicle), as the vehicle page's "Import
// configuration…" does.

import { h, replace } from '../dom.js';
import { areaHref } from '../areas.js';
import { toastError } from '../toast.js';
import { card } from '../components/ui.js';
import { listVehicles } from './vehicles/api.js';
import { readConfigFile } from './configs/api.js';
import { SNAPSHOT_FORMAT } from './configs/model.js';
import { createAutosaveStatus } from './configs/autosave.js';
import { createConfigList } from './configs/config_list.js';
import { createPreview } from './configs/preview.js';
import { createSnapshots } from './configs/snapshots.js';
import { chooseFile } from './configs/file_choice.js';

export async function render({ body, params, signal }) {
  let vehicles = [];
  // The vehicle list names the targets and the files' vehicles; without it
  // the screen still works, with ids.
  const ready = listVehicles(signal).then(
    (list) => {
      vehicles = Array.isArray(list?.vehicles) ? list.vehicles : [];
    },
    () => {},
  );
  const previewSlot = h('div', { class: 'cfg-preview-slot' });
  const autosave = createAutosaveStatus({ signal, onApplied: () => snapshots.refresh() });
  const snapshots = createSnapshots({ signal, onChanged: () => autosave.refresh() });
  const configs = createConfigList({
    signal,
    ready,
    vehicles: () => vehicles,
    onPreview: (config, source) => showPreview(config, source),
    onImport: () => importFile(),
  });

  replace(body, h('div', { class: 'cfg-page' },
    card({ title: 'Your edits', iconName: 'shield', className: 'autosave-card', id: 'cfg-autosave-card' }, autosave.el),
    previewSlot,
    configs.el,
    snapshots.el));

  function showPreview(config, source, target) {
    const preview = createPreview({
      config,
      source,
      vehicles,
      target,
      signal,
      onClose: () => {
        replace(previewSlot);
        if (location.hash.startsWith(areaHref('configs', 'preview'))) history.replaceState(null, '', areaHref('configs'));
      },
      onApplied: () => autosave.refresh(),
    });
    replace(previewSlot, preview.el);
    preview.el.scrollIntoView({ block: 'start' });
  }

  // A file read in: a configuration is previewed, a snapshot offered to apply.
  async function open(path, target) {
    const answer = await readConfigFile(path, signal);
    const object = answer?.config;
    if (object?.format === SNAPSHOT_FORMAT) {
      await snapshots.applySnapshot(object, path);
      return;
    }
    showPreview(object, path, target);
  }

  async function importFile() {
    const path = await chooseFile();
    if (!path) return;
    try {
      await open(path);
    } catch (error) {
      toastError(error);
    }
  }

  await ready;
  if (signal.aborted) return;
  if (params?.[0] === 'preview' && params[1]) {
    try {
      await open(params[1], params[2]);
    } catch (error) {
      if (error?.name !== 'AbortError') toastError(error);
    }
  }
}
