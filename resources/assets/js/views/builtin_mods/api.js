// The Built-in mods screen's calls: the mod list, enabling, changing and
// disabling a mod, and the per-mod backups.

import { apiGet, apiPost } from '../../api.js';

// {mods: [...], pak_found}
export const listBuiltinMods = (signal) => apiGet('/api/modmenu/builtin', { signal });

// {ok, action: "installed", file_count} or {ok, patched: 0}
export const enableMod = (modId, properties, signal) =>
  apiPost('/api/modmenu/toggle', { mod_id: modId, action: 'install', properties }, { signal });

// {ok, properties}: the values now in force.
export const updateModProperties = (modId, properties, signal) =>
  apiPost('/api/modmenu/update_props', { mod_id: modId, properties }, { signal });

// {ok, action: "uninstalled"}
export const disableMod = (modId, signal) => apiPost('/api/modmenu/toggle', { mod_id: modId, action: 'uninstall' }, { signal });

// {backups: [...], backup_dir}
export const listModBackups = (signal) => apiGet('/api/modmenu/list_backups', { signal });

// {ok, restored_files}
export const restoreModBackup = (modId, signal) => apiPost('/api/modmenu/restore_backup', { mod_id: modId }, { signal });

export const deleteModBackup = (modId, signal) => apiPost('/api/modmenu/delete_backup', { mod_id: modId }, { signal });
