// The overview's calls: where the game's save storage and game pak were found,
// and setting the game pak's path by hand.

import { apiGet, apiPost } from '../../api.js';

export const savePathInfo = (signal) => apiGet('/api/save_path_info', { signal });

export const pakPathInfo = (signal) => apiGet('/api/vehicle/pak_path_info', { signal });

// Resolves with {path} once the service uses the file; refusals carry a hint.
export const setPakPath = (path, signal) => apiPost('/api/vehicle/set_pak_path', { path }, { signal });
