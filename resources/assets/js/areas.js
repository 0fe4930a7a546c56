// The areas of the editor, in navigation order. The frame builds the navigation
// and the routes (#/<id>) from this table; each area's screen is the module in
// views/ that `load` imports, which exports render(view) (see main.js).
// `available` says whether the area's features are in this build; the overview
// shows it beside each area.

export const AREAS = [
  {
    id: 'home',
    label: 'Home',
    title: 'Overview',
    icon: 'home',
    summary: 'Where the editor keeps its data and what it found of the game on this computer.',
    available: true,
    load: () => import('./views/home.js'),
  },
  {
    id: 'saves',
    label: 'Saves',
    title: 'Saves',
    icon: 'save',
    summary: 'Edit a save slot: company, money, experience, trucks, map progress and resources.',
    available: true,
    load: () => import('./views/saves.js'),
  },
  {
    id: 'vehicles',
    label: 'Vehicles',
    title: 'Vehicles',
    icon: 'truck',
    summary: 'Tune engine, gearbox, suspension, wheels and equipment of each truck.',
    available: true,
    load: () => import('./views/vehicles.js'),
  },
  {
    id: 'builtin-mods',
    label: 'Built-in mods',
    title: 'Built-in mods',
    icon: 'toggles',
    summary: 'Switch on gameplay mods from the mod menu and adjust their settings.',
    available: true,
    load: () => import('./views/builtin_mods.js'),
  },
  {
    id: 'custom-mods',
    label: 'Custom mods',
    title: 'Custom mods',
    icon: 'package',
    summary: 'Install mods made by others into the game, then uninstall or reapply them.',
    available: false,
    load: () => import('./views/custom_mods.js'),
  },
  {
    id: 'configs',
    label: 'Configs & snapshots',
    title: 'Configs & snapshots',
    icon: 'layers',
    summary: 'Share vehicle configurations, and snapshot every edited vehicle at once.',
    available: true,
    load: () => import('./views/configs.js'),
  },
  {
    id: 'ai-assistant',
    label: 'AI assistant',
    title: 'AI assistant',
    icon: 'assistant',
    summary: 'Talk through a vehicle’s tuning with the assistant and apply what it proposes.',
    available: false,
    load: () => import('./views/ai_assistant.js'),
  },
];

export const DEFAULT_AREA = 'home';

export function findArea(id) {
  return AREAS.find((area) => area.id === id) ?? null;
}

// "#/vehicles/scout_800" -> { id: "vehicles", params: ["scout_800"] }
export function parseHash(hash) {
  const parts = String(hash || '')
    .replace(/^#\/?/, '')
    .split('/')
    .filter(Boolean)
    .map((part) => {
      try {
        return decodeURIComponent(part);
      } catch {
        return part;
      }
    });
  return { id: parts[0] ?? '', params: parts.slice(1) };
}

export function areaHref(id, ...params) {
  return `#/${[id, ...params].map(encodeURIComponent).join('/')}`;
}
