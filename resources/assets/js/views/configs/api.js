// The Configs & snapshots calls: vehicle configuration files (export, list,
// read in, preview, apply, their folder) and editor snapshots (save, the
// autosave and its status, list, apply as a stream, their folder). Any area
// may call requestAutosave() after it changed vehicles.

import { apiGet, apiPost } from '../../api.js';
import { readEventStream } from '../../events.js';

// {configs: [{filename, path, vehicle_id, display_name, created, author_note, change_count, icon}], folder}
export const listConfigs = (signal) => apiGet('/api/config/list', { signal });

// body {vehicle_id, changes, wheelChanges, soundPrefix, author_note}; {ok, filename, path, folder}
export const exportConfig = (body, signal) => apiPost('/api/config/export', body, { signal });

// {ok, config, vehicle_found}; a snapshot file comes back with vehicle_found false.
export const readConfigFile = (filePath, signal) => apiPost('/api/config/import', { file_path: filePath }, { signal });

// {diff: rows, vehicle_id}
export const previewConfig = (config, target, signal) =>
  apiPost('/api/config/preview', { config, target_vehicle_id: target ?? '' }, { signal });

// {ok, message}
export const applyConfig = (config, target, signal) =>
  apiPost('/api/config/apply', { config, target_vehicle_id: target ?? '' }, { signal });

export const openConfigFolder = (signal) => apiPost('/api/config/open_folder', {}, { signal });

// {ok, filename, path, folder, vehicle_count, total_changes}
export const saveSnapshot = (note, signal) => apiPost('/api/editor-snapshot/save', { author_note: note }, { signal });

// Starts a background autosave and resolves at once; quiet about failures,
// which only mean the status stays as it was.
export const requestAutosave = () => apiPost('/api/editor-snapshot/autosave', {}).catch(() => null);

// {exists: false} or {exists: true, created, vehicle_count, total_changes}
export const autosaveStatus = (signal) => apiGet('/api/editor-snapshot/autosave-status', { signal });

// {ok, vehicles} of the autosave
export const latestAutosave = (signal) => apiGet('/api/editor-snapshot/latest', { signal });

// {snapshots: [{filename, path, created, author_note, vehicle_count, total_changes}], folder}
export const listSnapshots = (signal) => apiGet('/api/editor-snapshot/list', { signal });

// The apply stream: `vehicles` of a snapshot, or every vehicle's defaults when
// `reset` is set. Resolves with the last event, as readEventStream does.
export const applySnapshotStream = ({ vehicles, reset = false }, onEvent, signal) =>
  readEventStream('/api/editor-snapshot/apply_stream', {
    body: { reset_to_defaults: reset, snapshot: reset ? {} : { vehicles: vehicles ?? {} } },
    onEvent,
    signal,
  });

export const openSnapshotFolder = (signal) => apiPost('/api/editor-snapshot/open_folder', {}, { signal });
