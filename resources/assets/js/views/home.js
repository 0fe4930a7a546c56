// Home: the overview shown at start. Where the editor keeps its own files (each
// folder can be opened in the system's file browser), what it found of the game
// installation, and the way into every area.

import { h, replace } from '../dom.js';
import { icon } from '../icons.js';
import { apiGet, apiPost } from '../api.js';
import { showToast } from '../toast.js';
import { AREAS, areaHref } from '../areas.js';
import { errorBox } from '../components/error_box.js';
import { badge, card, detailRow, emptyState, skeleton } from '../components/ui.js';

// The folders of GET /api/app_paths, in the order shown.
const APP_FOLDERS = [
  { key: 'app_data_dir', label: 'Application data', note: 'Everything the editor keeps for itself' },
  { key: 'save_backup_dir', label: 'Save backups', note: 'A copy of each save slot before it is changed' },
  { key: 'vehicle_backup_dir', label: 'Vehicle backups', note: 'Old values of every vehicle change and mod install' },
  { key: 'config_dir', label: 'Settings', note: 'Settings and the state of installed mods' },
];

export function render({ body, signal }) {
  const installBody = h('div', { class: 'install-status' }, skeleton(2));
  const foldersBody = h('div', { class: 'folder-list' }, skeleton(4));

  replace(
    body,
    h(
      'div',
      { class: 'home-grid' },
      card({ title: 'Game installation', iconName: 'drive', className: 'card-install', id: 'install-card' }, installBody),
      card({ title: 'Editor service', iconName: 'server', className: 'card-service' }, serviceDetails()),
      card({ title: 'Data folders', iconName: 'folder', className: 'card-folders', id: 'folders-card' }, foldersBody),
    ),
    h('section', { class: 'area-section', 'aria-labelledby': 'areas-heading' },
      h('h2', { class: 'section-title', id: 'areas-heading', text: 'Areas' }),
      h('div', { class: 'area-grid' }, AREAS.filter((a) => a.id !== 'home').map(areaTile))),
  );

  loadFolders(foldersBody, signal);
  loadInstall(installBody, signal);
}

function serviceDetails() {
  return h(
    'div',
    { class: 'service-details' },
    h('dl', { class: 'details' },
      detailRow('Address', `http://${location.host}`, { code: true }),
      detailRow('Runs on', 'This computer only')),
    h('p', { class: 'muted small', text: 'Your saves and game files are read and changed locally. Only the AI assistant contacts a remote service.' }),
  );
}

async function loadFolders(target, signal) {
  let paths;
  try {
    paths = await apiGet('/api/app_paths', { signal, quiet: true });
  } catch (error) {
    if (error?.name === 'AbortError') return;
    replace(target, errorBox(error, { title: 'The application-data folders could not be read', onRetry: () => {
      replace(target, skeleton(4));
      loadFolders(target, signal);
    } }));
    return;
  }
  replace(target, APP_FOLDERS.map((folder) => folderRow(folder, paths?.[folder.key])));
}

function folderRow({ key, label, note }, path) {
  const known = typeof path === 'string' && path !== '';
  const open = h('button', {
    class: 'btn btn-secondary btn-sm',
    type: 'button',
    disabled: !known,
    'aria-label': `Open ${label}`,
    onclick: async () => {
      open.disabled = true;
      try {
        await apiPost('/api/open_folder', { folder: path });
        showToast({ kind: 'success', title: `${label} opened in the file browser` });
      } catch {
        // The failure is already on screen as a notification.
      } finally {
        open.disabled = false;
      }
    },
  }, icon('open', { size: 16 }), 'Open');

  const copy = h('button', {
    class: 'icon-button',
    type: 'button',
    title: 'Copy path',
    'aria-label': `Copy the path of ${label}`,
    disabled: !known,
    onclick: () => copyPath(path),
  }, icon('copy', { size: 16 }));

  return h(
    'div',
    { class: 'folder-row', dataset: { key } },
    h('span', { class: 'folder-icon' }, icon('folder', { size: 20 })),
    h('div', { class: 'folder-text' },
      h('div', { class: 'folder-label' }, h('span', { text: label }), h('span', { class: 'folder-note', text: note })),
      h('div', { class: 'folder-path mono', title: known ? path : '', text: known ? path : 'Not reported by the service' })),
    h('div', { class: 'folder-actions' }, copy, open),
  );
}

async function copyPath(path) {
  try {
    await navigator.clipboard.writeText(path);
    showToast({ kind: 'success', title: 'Path copied' });
  } catch {
    showToast({ kind: 'error', title: 'The path could not be copied', detail: path });
  }
}

// The discovery route is optional in this build: any failure is shown as a
// neutral "not available" state rather than an error.
async function loadInstall(target, signal) {
  let info;
  try {
    info = await apiGet('/api/save_path_info', { signal, quiet: true });
  } catch (error) {
    if (error?.name === 'AbortError') return;
    replace(target, emptyState({
      compact: true,
      iconName: 'info',
      title: error?.status === 0 ? error.message : 'Game discovery is not available in this build yet',
      text: error?.status === 0
        ? 'Start the editor again to look for the game installation.'
        : 'The editor cannot look for the game’s save folder and data archive yet.',
    }));
    target.dataset.state = 'unavailable';
    return;
  }
  replace(target, installDetails(info));
  target.dataset.state = info?.found ? 'found' : 'not-found';
}

function installDetails(info) {
  const found = info?.found === true;
  const rows = [];
  if (typeof info?.path === 'string' && info.path) rows.push(detailRow('Save folder', info.path, { code: true }));
  for (const [key, value] of Object.entries(info ?? {})) {
    if (key === 'found' || key === 'path' || typeof value !== 'string' || value === '') continue;
    rows.push(detailRow(humanise(key), value, { code: /path|dir|folder/i.test(key) }));
  }
  return h(
    'div',
    null,
    h('div', { class: 'install-headline' },
      found ? badge('Found', 'success') : badge('Not found', 'warning'),
      h('span', { text: found ? 'The game’s save folder was found on this computer.' : 'The game’s save folder was not found on this computer.' })),
    rows.length ? h('dl', { class: 'details' }, rows) : null,
  );
}

function humanise(key) {
  const text = key.replace(/([a-z])([A-Z])/g, '$1 $2').replace(/[_-]+/g, ' ').trim().toLowerCase();
  return text.charAt(0).toUpperCase() + text.slice(1);
}

function areaTile(area) {
  return h(
    'a',
    { class: 'area-tile', href: areaHref(area.id), dataset: { area: area.id } },
    h('span', { class: 'area-tile-icon' }, icon(area.icon, { size: 22 })),
    h('span', { class: 'area-tile-text' },
      h('span', { class: 'area-tile-title', text: area.label }),
      h('span', { class: 'area-tile-summary', text: area.summary }),
      area.available
        ? null
        : h('span', { class: 'area-tile-status' }, icon('clock', { size: 14 }), 'Not in this build yet')),
    h('span', { class: 'area-tile-arrow' }, icon('arrow', { size: 18 })),
  );
}
