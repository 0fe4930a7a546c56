// Home: the overview shown at start. Where the editor keeps its own files (each
// folder can be opened in the system's file browser), what it found of the game
// installation (the save folder and the game pak, whose path can also be set by
// hand), the last autosave of the vehicle edits with "Re-apply my edits", and
// the way into every area.

import { h, replace } from '../dom.js';
import { icon } from '../icons.js';
import { showToast } from '../toast.js';
import { appPaths, openFolder } from '../desktop_api.js';
import { pakPathInfo, savePathInfo, setPakPath } from './home/api.js';
import { AREAS, areaHref } from '../areas.js';
import { errorBox } from '../components/error_box.js';
import { badge, card, detailRow, emptyState, skeleton } from '../components/ui.js';
import { createPathForm } from '../components/path_field.js';
import { createAutosaveStatus } from './configs/autosave.js';

// The folders appPaths() answers, in the order shown.
const APP_FOLDERS = [
  { key: 'app_data_dir', label: 'Application data', note: 'Everything the editor keeps for itself' },
  { key: 'save_backup_dir', label: 'Save backups', note: 'A copy of each save slot before it is changed' },
  { key: 'vehicle_backup_dir', label: 'Vehicle backups', note: 'Old values of every vehicle change and mod install' },
  { key: 'config_dir', label: 'Settings', note: 'Settings and the state of installed mods' },
];

export function render({ body, signal }) {
  const installBody = h('div', { class: 'install-status' }, installPlaceholder());
  const foldersBody = h('div', { class: 'folder-list' }, skeleton(4));
  const autosave = createAutosaveStatus({ signal, hint: 'Kept after every vehicle save and configuration apply. When a game update has replaced the game pak, this writes your edits back.' });

  replace(
    body,
    h(
      'div',
      { class: 'home-grid' },
      card({ title: 'Game installation', iconName: 'drive', className: 'card-install', id: 'install-card' }, installBody),
      card({ title: 'Editor service', iconName: 'server', className: 'card-service' }, serviceDetails()),
      card({ title: 'Your vehicle edits', iconName: 'shield', className: 'card-autosave', id: 'home-autosave-card' }, autosave.el),
      card({ title: 'Data folders', iconName: 'folder', className: 'card-folders', id: 'folders-card' }, foldersBody),
    ),
    h('section', { class: 'area-section', 'aria-labelledby': 'areas-heading' },
      h('h2', { class: 'section-title', id: 'areas-heading', text: 'Areas' }),
      h('div', { class: 'tile-grid area-grid' }, AREAS.filter((a) => a.id !== 'home').map(areaTile))),
  );

  loadFolders(foldersBody, signal);
  loadInstall(installBody, signal);
}

// Two columns of placeholder lines, the shape of the loaded card.
function installPlaceholder() {
  return ['save', 'pak'].map((part) => h('div', { class: 'install-section', dataset: { part } }, skeleton(4)));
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
    paths = await appPaths(signal);
  } catch (error) {
    if (error?.name === 'AbortError') return;
    replace(target, errorBox(error, { title: 'The application-data folders could not be read', onRetry: () => {
      replace(target, skeleton(4));
      loadFolders(target, signal);
    } }));
    return;
  }
  replace(target, APP_FOLDERS.map((folder) => folderRow(folder, paths?.[folder.key], signal)));
}

// A folder with Open and Copy. The service waits for the file browser's answer:
// when it could not open the folder, the row says so and offers the path to copy.
function folderRow({ key, label, note }, path, signal) {
  const known = typeof path === 'string' && path !== '';
  const status = h('div', { class: 'folder-status' });
  const open = h('button', {
    class: 'btn btn-secondary btn-sm',
    type: 'button',
    disabled: !known,
    'aria-label': `Open ${label}`,
    onclick: async () => {
      open.disabled = true;
      replace(status);
      try {
        await openFolder(path, signal);
        showToast({ kind: 'success', title: `${label} opened in the file browser` });
      } catch (error) {
        if (error?.name === 'AbortError') return;
        replace(status, h('div', { class: 'folder-failure', role: 'alert' },
          h('span', { class: 'folder-failure-icon' }, icon('alert', { size: 16 })),
          h('div', { class: 'folder-failure-text' },
            h('strong', { text: `${label} could not be opened in the file browser.` }),
            h('span', { text: ` ${error?.message || String(error)}` })),
          h('button', { class: 'btn btn-secondary btn-sm', type: 'button', onclick: () => copyPath(path) }, icon('copy', { size: 16 }), 'Copy path')));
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
      h('div', { class: 'folder-path mono path-text', title: known ? path : '', text: known ? path : 'Not reported by the service' })),
    h('div', { class: 'folder-actions' }, copy, open),
    status,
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

// ---------------------------------------------------------------- game installation

// Where the save storage base came from (the "base_source" of savePathInfo()).
const BASE_SOURCES = {
  localappdata: 'Local application data (LOCALAPPDATA)',
  proton: 'Steam Play (Proton) prefix',
  relative: 'Working folder (LOCALAPPDATA is not set)',
};

const PAK_FILE_TYPES = ['Game pak (*.pak)'];

// Both answers are awaited before anything is drawn, so the card changes once
// from its placeholder to its content. A service that does not answer at all is
// named once for the whole card.
async function loadInstall(target, signal) {
  const [save, pak] = await Promise.allSettled([
    savePathInfo(signal),
    pakPathInfo(signal),
  ]);
  if (signal?.aborted) return;
  const unreachable = [save, pak].find((r) => r.status === 'rejected' && r.reason?.status === 0);
  if (unreachable) {
    replace(target, emptyState({
      compact: true,
      iconName: 'info',
      title: unreachable.reason.message,
      text: 'Start the editor again to look for the game installation.',
    }));
    target.dataset.state = 'unavailable';
    target.dataset.pakState = 'unavailable';
    return;
  }

  const saveInfo = save.status === 'fulfilled' ? save.value : null;
  const pakInfo = pak.status === 'fulfilled' ? pak.value : null;
  const pakPart = pakSection(pakInfo, signal, (state) => {
    target.dataset.pakState = state;
  });
  replace(target, saveSection(saveInfo), pakPart);
  target.dataset.state = !saveInfo ? 'unavailable' : saveInfo.resolved_exists === true ? 'found' : 'not-found';
  target.dataset.pakState = !pakInfo ? 'unavailable' : pakInfo.found === true ? 'found' : 'not-found';
}

function installSection(part, title, badgeNode, ...body) {
  const headingId = `install-${part}-heading`;
  return h(
    'section',
    { class: 'install-section', dataset: { part }, 'aria-labelledby': headingId },
    h('header', { class: 'install-section-head' },
      h('h3', { class: 'install-section-title', id: headingId, text: title }),
      badgeNode),
    body,
  );
}

// A path that wraps after its separators rather than inside folder names; the
// break points add no characters, so a copied path stays whole.
function pathText(path) {
  const parts = String(path).split(/(?<=[\\/])/);
  return h('span', { class: 'install-path mono path-text', title: path },
    parts.flatMap((part, i) => (i < parts.length - 1 ? [part, h('wbr')] : [part])));
}

// A path with a note on whether it exists.
function pathRow(label, path, exists) {
  return h('div', { class: 'detail-row' },
    h('dt', { class: 'detail-label', text: label }),
    h('dd', { class: 'detail-value' },
      pathText(path),
      exists === undefined
        ? null
        : h('span', { class: ['install-exists', exists ? 'is-present' : 'is-missing'] },
            icon(exists ? 'check' : 'alert', { size: 14 }), exists ? 'Exists' : 'Missing')));
}

function saveSection(info) {
  if (!info || typeof info !== 'object') {
    return installSection('save', 'Save folder', badge('Unknown', 'neutral'),
      h('p', { class: 'install-summary', text: 'The editor could not look for the game’s save folder.' }));
  }
  const found = info.resolved_exists === true;
  const base = typeof info.base === 'string' ? info.base : '';
  const steamId = typeof info.steam_id === 'string' ? info.steam_id : null;
  const resolved = typeof info.resolved === 'string' ? info.resolved : null;

  let summary;
  if (found) summary = `The saves of Steam user ${steamId} were found.`;
  else if (!info.base_exists) summary = 'No save storage of the game was found. The editor looked in the folder below.';
  else if (!steamId) summary = 'The game’s save storage holds no user folder yet. Start the game once to create it.';
  else summary = `Steam user ${steamId} has no save folder yet. Start the game and save once to create it.`;

  const rows = [];
  if (resolved) rows.push(pathRow('Save folder', resolved, found));
  if (steamId) rows.push(detailRow('Steam user', steamId, { code: true }));
  rows.push(pathRow(found ? 'Storage base' : 'Looked in', base, info.base_exists === true));
  const source = BASE_SOURCES[info.base_source];
  if (source) rows.push(detailRow('Found through', source));

  return installSection('save', 'Save folder', found ? badge('Found', 'success') : badge('Not found', 'warning'),
    h('p', { class: 'install-summary', text: summary }),
    h('dl', { class: 'details install-details' }, rows));
}

// The game pak: where it was found, and the form that sets its path by hand.
// `onState` hears 'found' when a path is set.
function pakSection(info, signal, onState) {
  const badgeSlot = h('span', { class: 'install-badge' });
  const summary = h('p', { class: 'install-summary' });
  const details = h('dl', { class: 'details install-details' });

  const show = (path) => {
    const found = typeof path === 'string' && path !== '';
    replace(badgeSlot, found ? badge('Found', 'success') : badge(info ? 'Not found' : 'Unknown', info ? 'warning' : 'neutral'));
    summary.textContent = found
      ? 'The vehicle editor and the mods read and change this archive.'
      : info
        ? 'default_other.pak was not found in the Steam libraries, the Game Pass folders or Steam Play on this computer. Set its path below.'
        : 'The editor could not look for the game pak. You can still set its path below.';
    replace(details, found ? pathRow('Location', path, true) : null);
    details.hidden = !found;
  };
  show(info?.found === true ? info.path : null);

  const { el: form, field, status } = createPathForm({
    className: 'pak-form',
    label: 'Set the game pak path',
    statusClass: 'pak-form-status',
    submitLabel: 'Set path',
    field: {
      label: 'Game pak file',
      kind: 'file',
      fileTypes: PAK_FILE_TYPES,
      name: 'pak_path',
      // The pak in use, so that a path can be changed rather than typed anew.
      value: info?.found === true && typeof info.path === 'string' ? info.path : '',
      placeholder: '…\\paks\\client\\default\\default_other.pak',
      hint: 'The file default_other.pak in the game’s paks\\client\\default folder.',
    },
    // What the service would only call an invalid path, said here in words.
    before: async () => {
      const problem = pakPathProblem(field.value);
      if (!problem) return true;
      field.input.setAttribute('aria-invalid', 'true');
      replace(status, errorBox(new Error(problem)));
      return false;
    },
    submit: async () => {
      let answer;
      try {
        answer = await setPakPath(field.value, signal);
      } catch (error) {
        // The service's advice names the folder; the field wants the file in it.
        if (typeof error?.hint === 'string' && !/\.pak$/i.test(error.hint)) error.hint = `${error.hint.replace(/[\\/]+$/, '')}\\default_other.pak`;
        throw error;
      }
      const path = typeof answer?.path === 'string' ? answer.path : field.value;
      show(path);
      onState('found');
      field.input.removeAttribute('aria-invalid');
      replace(status, h('div', { class: 'pak-form-success', role: 'status' },
        icon('check', { size: 16 }),
        h('span', { text: 'Game pak set. The editor now uses' }),
        pathText(path)));
    },
  });

  return installSection('pak', 'Game pak', badgeSlot, summary, details, form);
}

// Why a typed game pak path cannot be right, or null.
export function pakPathProblem(path) {
  if (!path) return 'Enter the path of the file default_other.pak';
  if (!path.endsWith('.pak')) {
    return path.toLowerCase().endsWith('.pak')
      ? 'The file name must end in “.pak” in small letters'
      : 'Enter the path of the file default_other.pak itself, not of its folder';
  }
  return null;
}

function areaTile(area) {
  return h(
    'a',
    { class: 'tile area-tile', href: areaHref(area.id), dataset: { area: area.id } },
    h('span', { class: 'tile-icon area-tile-icon' }, icon(area.icon, { size: 22 })),
    h('span', { class: 'area-tile-text' },
      h('span', { class: 'area-tile-title', text: area.label }),
      h('span', { class: 'area-tile-summary', text: area.summary }),
      area.available
        ? null
        : h('span', { class: 'area-tile-status' }, icon('clock', { size: 14 }), 'Not in this build yet')),
    h('span', { class: 'area-tile-arrow' }, icon('arrow', { size: 18 })),
  );
}
