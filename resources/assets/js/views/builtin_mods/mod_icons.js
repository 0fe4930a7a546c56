// The icons of the mod cards, one per icon key of the catalogue, drawn like
// the editor's own (24-unit grid, line strokes in the text colour). A key
// without a drawing gets the settings gear.

const PATHS = {
  money: '<rect x="3" y="6.5" width="18" height="11" rx="2"/><circle cx="12" cy="12" r="2.6"/><path d="M6.5 9.75v.05"/><path d="M17.5 14.25v.05"/>',
  truck:
    '<path d="M2.75 16.5v-10h10.5v10"/><path d="M13.25 9.5h4l3 3.75v3.25h-1.6"/><path d="M8.1 16.5h6.4"/>' +
    '<circle cx="6" cy="17" r="2.1"/><circle cx="16.6" cy="17" r="2.1"/>',
  winch_alt: '<circle cx="7.5" cy="8.5" r="3.75"/><circle cx="7.5" cy="8.5" r="1"/><path d="M11.25 8.5h6.25v6.5"/><path d="M17.5 15a2.4 2.4 0 1 1-2.4 2.4"/>',
  building: '<path d="M2.5 9.5h19"/><path d="M4 9.5v10"/><path d="M20 9.5v10"/><path d="M4 19.5a8 8 0 0 1 16 0"/><path d="M8 9.5V6.5"/><path d="M12 9.5V5"/><path d="M16 9.5V6.5"/>',
  resources: '<rect x="3.5" y="12" width="8" height="8" rx="1"/><rect x="12.5" y="12" width="8" height="8" rx="1"/><rect x="8" y="3.5" width="8" height="8" rx="1"/>',
  add: '<path d="M12 3.5 6 12h3.5l-3.5 5h12l-3.5-5H18z"/><path d="M12 17v3.5"/>',
  stats: '<path d="M3.5 20h17"/><rect x="5.5" y="12" width="3" height="6" rx=".5"/><rect x="10.5" y="6.5" width="3" height="11.5" rx=".5"/><rect x="15.5" y="9.5" width="3" height="8.5" rx=".5"/>',
  map: '<path d="M3.5 6.5 9 4.5l6 2 5.5-2v13l-5.5 2-6-2-5.5 2z"/><path d="M9 4.5v13"/><path d="M15 6.5v13"/>',
  archive: '<rect x="3.5" y="4.5" width="17" height="4" rx="1"/><path d="M5 8.5v11h14v-11"/><path d="M10 12.5h4"/>',
  difficulty: '<path d="M4 17.5a8 8 0 1 1 16 0"/><path d="m12 17.5 4.25-5.25"/><path d="M7.5 13.5h.05"/><path d="M12 9.5h.05"/>',
  star: '<path d="m12 3.8 2.5 5.1 5.6.8-4 3.9.9 5.6-5-2.6-5 2.6.9-5.6-4-3.9 5.6-.8z"/>',
  terraforming: '<path d="M2.5 19.5h19"/><path d="m4 19.5 5.5-9 3.5 5 2.5-3.5 4.5 7.5"/><path d="m15 4 3 3"/><path d="m19.5 2.5-3 3"/>',
  eagle: '<path d="M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z"/><circle cx="12" cy="12" r="3"/>',
  settings:
    '<circle cx="12" cy="12" r="3"/><path d="M12 3v2.5"/><path d="M12 18.5V21"/><path d="M3 12h2.5"/><path d="M18.5 12H21"/>' +
    '<path d="m5.6 5.6 1.8 1.8"/><path d="m16.6 16.6 1.8 1.8"/><path d="m5.6 18.4 1.8-1.8"/><path d="m16.6 7.4 1.8-1.8"/>',
  road_planning: '<path d="M8.5 3 5 21"/><path d="M15.5 3 19 21"/><path d="M12 4v3"/><path d="M12 10.5v3"/><path d="M12 17v3"/>',
  weather: '<path d="M7 15a4 4 0 1 1 .9-7.9A5 5 0 0 1 17.5 8.5a3.25 3.25 0 0 1 0 6.5z"/><path d="m9 18-1 2.5"/><path d="m13 18-1 2.5"/><path d="m17 18-1 2.5"/>',
};

export function modIcon(key, size = 20) {
  const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
  for (const [name, value] of Object.entries({
    viewBox: '0 0 24 24', width: size, height: size, fill: 'none', stroke: 'currentColor', 'stroke-width': '1.75',
    'stroke-linecap': 'round', 'stroke-linejoin': 'round', class: 'icon', 'aria-hidden': 'true',
  })) svg.setAttribute(name, String(value));
  svg.innerHTML = PATHS[key] ?? PATHS.settings;
  svg.dataset.icon = key in PATHS ? key : 'settings';
  return svg;
}
