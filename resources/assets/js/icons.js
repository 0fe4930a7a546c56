// Line icons drawn for this tool on a 24-unit grid; they take the text colour.

const PATHS = {
  home: '<path d="M3.5 10.5 12 3.5l8.5 7"/><path d="M5.5 9v11h4.75v-6h3.5v6h4.75V9"/>',
  save:
    '<path d="M5 3.5h11l3.5 3.5v13.5H5z"/><path d="M8.5 3.5v4.5h6.5V3.5"/><rect x="8" y="13" width="8" height="7.5" rx="1"/>',
  truck:
    '<path d="M2.75 16.5v-10h10.5v10"/><path d="M13.25 9.5h4l3 3.75v3.25h-1.6"/><path d="M8.1 16.5h6.4"/>' +
    '<circle cx="6" cy="17" r="2.1"/><circle cx="16.6" cy="17" r="2.1"/>',
  toggles:
    '<rect x="3" y="4.5" width="18" height="6.5" rx="3.25"/><circle cx="16.75" cy="7.75" r="1.6"/>' +
    '<rect x="3" y="13" width="18" height="6.5" rx="3.25"/><circle cx="7.25" cy="16.25" r="1.6"/>',
  package:
    '<path d="M12 3 20 7.5v9L12 21l-8-4.5v-9z"/><path d="M4 7.5 12 12l8-4.5"/><path d="M12 12v9"/><path d="m8 5.25 8 4.5"/>',
  layers: '<path d="M12 3.5 21 8.25 12 13 3 8.25z"/><path d="m3 12.25 9 4.75 9-4.75"/><path d="m3 16.25 9 4.75 9-4.75"/>',
  assistant:
    '<path d="M4 4.5h16v11.5H10l-6 4.5z"/><path d="m12 7 .95 2.05L15 10l-2.05.95L12 13l-.95-2.05L9 10l2.05-.95z"/>',
  folder:
    '<path d="M3 7A1.5 1.5 0 0 1 4.5 5.5H9l2 2h8.5A1.5 1.5 0 0 1 21 9v8.5a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 17.5z"/>',
  open: '<path d="M14 4h6v6"/><path d="m20 4-8.5 8.5"/><path d="M18.5 14v5.5h-14v-14H10"/>',
  copy: '<rect x="8.5" y="8.5" width="11.5" height="11.5" rx="1.5"/><path d="M15.5 8.5V5.5A1.5 1.5 0 0 0 14 4H5.5A1.5 1.5 0 0 0 4 5.5V14a1.5 1.5 0 0 0 1.5 1.5h3"/>',
  alert: '<path d="M12 3.75 21.25 19.5H2.75z"/><path d="M12 10v4.25"/><path d="M12 17.1v.05"/>',
  info: '<circle cx="12" cy="12" r="8.75"/><path d="M12 11v5.5"/><path d="M12 7.6v.05"/>',
  check: '<circle cx="12" cy="12" r="8.75"/><path d="m8.25 12.25 2.6 2.6 4.9-5.1"/>',
  close: '<path d="m6.5 6.5 11 11"/><path d="m17.5 6.5-11 11"/>',
  sidebar: '<rect x="3" y="4.5" width="18" height="15" rx="2"/><path d="M9.5 4.5v15"/><path d="m16 10-2 2 2 2"/>',
  drive:
    '<rect x="3" y="13" width="18" height="7" rx="2"/><path d="M5 13 7.5 4.5h9L19 13"/><path d="M6.75 16.5h.05"/><path d="M11 16.5h6.25"/>',
  server:
    '<rect x="4" y="4" width="16" height="7" rx="1.5"/><rect x="4" y="13" width="16" height="7" rx="1.5"/><path d="M7.75 7.5h.05"/><path d="M7.75 16.5h.05"/><path d="M11.5 7.5h5"/><path d="M11.5 16.5h5"/>',
  arrow: '<path d="M5 12h14"/><path d="m13.5 6.5 5.5 5.5-5.5 5.5"/>',
  clock: '<circle cx="12" cy="12" r="8.75"/><path d="M12 7.5V12l3 2"/>',
  shield: '<path d="M12 3.5 19.5 6v5.5c0 4.25-3.1 7.75-7.5 9-4.4-1.25-7.5-4.75-7.5-9V6z"/><path d="m9 12 2.2 2.2 4-4.2"/>',
  refresh: '<path d="M19.5 12a7.5 7.5 0 1 1-2.2-5.3"/><path d="M19.5 4.5v4h-4"/>',
};

// An <svg> element of `size` CSS pixels over `viewBox`, with `attrs` and `markup`.
function svgElement(viewBox, size, attrs, markup) {
  const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
  for (const [key, value] of Object.entries({ viewBox, width: size, height: size, ...attrs })) svg.setAttribute(key, String(value));
  svg.innerHTML = markup;
  return svg;
}

// Returns a new <svg> element. `size` in CSS pixels; `label` makes it an image with
// an accessible name, otherwise it is decorative.
export function icon(name, { size = 20, label, className } = {}) {
  return svgElement('0 0 24 24', size, {
    fill: 'none',
    stroke: 'currentColor',
    'stroke-width': '1.75',
    'stroke-linecap': 'round',
    'stroke-linejoin': 'round',
    class: ['icon', className].filter(Boolean).join(' '),
    ...(label ? { role: 'img', 'aria-label': label } : { 'aria-hidden': 'true' }),
  }, PATHS[name] ?? PATHS.info);
}

// The product mark: an amber plate with a stylised H and a vane.
export function brandMark(size = 28) {
  return svgElement('0 0 32 32', size, { 'aria-hidden': 'true' },
    '<rect width="32" height="32" rx="7" fill="#e39b2d"/>' +
    '<path d="M7 23V9h4.2v5.6h5.6V9H21v14h-4.2v-4.9h-5.6V23z" fill="#1b2129"/>' +
    '<path d="m22.6 9 4.4 3.3-4.4 3.3z" fill="#1b2129"/>');
}
