// The Saves screen's calls: the catalogue and the save folder, one slot's view
// and its save, the backups and the world resets.

import { apiGet, apiPost } from '../../api.js';

const slotPath = (route, slot) => `${route}/${encodeURIComponent(slot)}`;

// The catalogue of maps, trucks and difficulty options, and the remembered folder.
export const loadInit = (signal) => apiGet('/api/init', { signal });

export const listSlots = (signal) => apiGet('/api/slots', { signal });

// Resolves with {slots} of the folder once the service uses it.
export const setSaveDir = (dir, signal) => apiPost('/api/set_dir', { dir }, { signal });

export const loadSlot = (slot, signal) => apiGet(slotPath('/api/load', slot), { signal });

// `edits` is the edit request of buildEditRequest; resolves with {changelog, backup_name}.
export const saveSlot = (slot, edits, signal) => apiPost(slotPath('/api/save', slot), edits, { signal });

// Resolves with {path} of the new backup; `before` "world_reset" names it for that.
export const backUpSlot = (slot, signal, before) => apiPost(slotPath('/api/backup', slot), before ? { before } : {}, { signal });

// {slots: [{name, summary: {companyName, money, xp, saveTime} | null, modified}], save_dir}
export const slotSummaries = (signal) => apiGet('/api/slot_summaries', { signal });

// {names: {truck id: name}}: the names the vehicle list gives the trucks the manifest knows.
export const truckNames = (signal) => apiGet('/api/vehicle/names', { signal });

export const listBackups = (signal) => apiGet('/api/list_backups', { signal });

// Resolves with {slot, pre_backup}.
export const restoreBackup = (backupName, signal) => apiPost('/api/restore_backup', { backup_name: backupName }, { signal });

// Resolves with {cleared, skipped} (map ids).
export const clearFog = (slot, levels, signal) => apiPost('/api/clear_fog', { slot, levels }, { signal });

// Resolves with {reset, skipped} (file names).
export const resetMapFiles = (slot, levels, types, signal) => apiPost('/api/reset_map_files', { slot, levels, types }, { signal });

export const appendChangelog = (backupName, changes, signal) =>
  apiPost('/api/append_changelog', { backup_name: backupName, changes }, { signal });
