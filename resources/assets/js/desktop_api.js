// The service's desktop routes, which any area may call: the editor's own
// folders and opening a folder in the system's file browser.

import { apiGet, apiPost } from './api.js';

// {app_data_dir, save_backup_dir, vehicle_backup_dir, config_dir}
export const appPaths = (signal) => apiGet('/api/app_paths', { signal });

export const openFolder = (folder, signal) => apiPost('/api/open_folder', { folder }, { signal });
