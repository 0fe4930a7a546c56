// The Vehicles screen's calls: the game pak and the list, one vehicle's load and
// save, and the two long operations with their cancel routes.

import { apiGet, apiPost } from '../../api.js';
import { readEventStream } from '../../events.js';

const vehiclePath = (route, vid) => `${route}/${encodeURIComponent(vid)}`;

// {pak_found, pak_path, vehicle_count, sound_prefixes, manifest, bundled_count}
export const vehicleInit = (signal) => apiGet('/api/vehicle/init', { signal });

// {vehicles: [{id, name, category, isNew, known}]}
export const listVehicles = (signal) => apiGet('/api/vehicle/list', { signal });

// {vehicles: {id: number of values that differ from its defaults}}, edited vehicles only.
export const editedVehicles = (signal) => apiGet('/api/vehicle/edited', { signal });

// {ranges: {path pattern: {min, max, vehicles}}, choices: {path pattern: [codes]}}
// of the game's own vehicles, array positions written "[*]".
export const valueRanges = (signal) => apiGet('/api/vehicle/value_ranges', { signal });

export const loadVehicle = (vid, signal) => apiGet(vehiclePath('/api/vehicle/load', vid), { signal });

// `changes` is the request of buildSaveRequest; resolves with {ok, message}.
export const saveVehicle = (vid, changes, signal) => apiPost(vehiclePath('/api/vehicle/save', vid), changes, { signal });

// The long operations: each resolves with its last event, as readEventStream does.
export const scanPakDefaults = (onEvent, signal) => readEventStream('/api/vehicle/scan_pak_defaults', { onEvent, signal });

export const cancelScan = (signal) => apiPost('/api/vehicle/scan_pak_cancel', {}, { signal });

export const refreshCaches = (onEvent, signal) => readEventStream('/api/vehicle/refresh_stream', { onEvent, signal });

export const cancelRefresh = (signal) => apiPost('/api/vehicle/refresh_cancel', {}, { signal });
