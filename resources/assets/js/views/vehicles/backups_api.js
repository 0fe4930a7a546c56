// The calls of the vehicle resets, the vehicle backups and the tire picker.

import { apiGet, apiPost } from '../../api.js';
import { readEventStream } from '../../events.js';

const vehiclePath = (route, vid) => `${route}/${encodeURIComponent(vid)}`;

// Resolves with {ok, message}; the prereset backup entry is written at once.
export const resetVehicle = (vid, signal) => apiPost(vehiclePath('/api/vehicle/reset', vid), {}, { signal });

// The factory reset of every vehicle: resolves with its last event.
export const resetAllFactory = (onEvent, signal) => readEventStream('/api/vehicle/reset_all_factory', { onEvent, signal });

export const cancelResetAll = (signal) => apiPost('/api/vehicle/reset_all_factory_cancel', {}, { signal });

// {backups: [...], pak_backups: [...], backup_dir}
export const listVehicleBackups = (signal) => apiGet('/api/vehicle/list_backups', { signal });

// {ok, vehicle, restored_fields} or {ok, vehicle, restored_files}
export const restoreVehicleBackup = (name, signal) => apiPost('/api/vehicle/restore_backup', { backup_name: name }, { signal });

export const deleteVehicleBackup = (name, signal) => apiPost('/api/vehicle/delete_backup', { backup_name: name }, { signal });

// {ok, path, size_mb}
export const backUpPak = (signal) => apiPost('/api/vehicle/backup_pak', {}, { signal });

// {ok, size_mb}
export const restorePakBackup = (name, signal) => apiPost('/api/vehicle/restore_pak_backup', { name }, { signal });

export const deletePakBackup = (name, signal) => apiPost('/api/vehicle/delete_pak_backup', { name }, { signal });

// [{name, width, radius, mass}]
export const wheelModels = (signal) => apiGet('/api/wheel_models', { signal });

// {tires, tracks, model_key, vehicle_defaults}
export const tireCatalog = (vid, signal) => apiGet(vehiclePath('/api/tire_catalog', vid), { signal });
