// The Maps section: per map whether it is unlocked and completed, its progress,
// infinite recovery, its buildings (with "discover all" / "complete all", applied
// when saving) and the marks of its world files (explored, ground changed),
// drawn again when a world reset changed them (ctx.world.refresh).

import { h, replace } from '../../dom.js';
import { badge } from '../../components/ui.js';
import { switchField } from '../../components/controls.js';
import { numberField } from './controls.js';
import { formatCount, worldMarks } from './model.js';

export function mapsPanel(ctx) {
  const loaded = new Map(ctx.view.maps.map((m) => [m.id, m]));
  const marks = new Map();
  ctx.world.refresh = () => {
    for (const [id, el] of marks) replace(el, worldMarkList(loaded.get(id)));
  };
  return h('div', { class: 'saves-section' },
    h('div', { class: 'table-wrap' }, h('table', { class: 'data-table saves-maps-table' },
      h('thead', null, h('tr', null,
        h('th', { scope: 'col', text: 'Map' }),
        h('th', { scope: 'col', text: 'Unlocked' }),
        h('th', { scope: 'col', text: 'Completed' }),
        h('th', { scope: 'col', class: 'num-cell', text: 'Progress' }),
        h('th', { scope: 'col', class: 'wrap', text: 'Infinite recovery' }),
        h('th', { scope: 'col', text: 'Buildings' }))),
      h('tbody', null, ctx.state.maps.map((edit) => mapRow(ctx, loaded.get(edit.id) ?? { id: edit.id, label: edit.id }, edit, marks))))));
}

function mapRow(ctx, map, edit, marks) {
  const label = map.label || map.id;
  const toggle = (key, text) => switchField({
    ariaLabel: `${text}: ${label}`,
    checked: edit[key],
    onChange: (on) => {
      edit[key] = on;
      ctx.changed();
    },
  }).el;
  const progress = numberField({
    ariaLabel: `Progress of ${label} in percent`,
    value: edit.progress,
    min: 0,
    max: 100,
    suffix: '%',
    compact: true,
    onValue: (n) => {
      edit.progress = n;
      ctx.changed();
    },
    onValidity: (valid) => ctx.setValid(`map.${map.id}.progress`, valid),
  });

  return h('tr', { dataset: { map: map.id } },
    h('th', { scope: 'row', class: 'saves-map-name' }, h('span', { text: label }),
      map.unlockedTruckCount > 0 ? h('div', { class: 'saves-map-sub muted', text: `${formatCount(map.unlockedTruckCount)} ${map.unlockedTruckCount === 1 ? 'truck' : 'trucks'} available` }) : null,
      remember(marks, map.id, h('div', { class: 'saves-map-files' }, worldMarkList(map)))),
    h('td', null, toggle('unlocked', 'Unlocked')),
    h('td', null, toggle('completed', 'Completed')),
    h('td', { class: 'num-cell' }, progress.el),
    h('td', null, toggle('infiniteRecovery', 'Infinite recovery')),
    h('td', { class: 'saves-buildings' }, buildings(ctx, map, edit, label)));
}

const remember = (map, key, el) => {
  map.set(key, el);
  return el;
};

// The marks of what the player did to the map's world (the world resets undo it).
export function worldMarkList(map) {
  return worldMarks(map).map((m) => h('span', { class: ['saves-file-mark', m.reset ? 'is-reset' : 'is-present'], dataset: { kind: m.kind }, text: m.text }));
}

// Counts as they will be after saving, and the two per-map actions as toggles.
function buildings(ctx, map, edit, label) {
  const total = Number(map.buildingTotal) || 0;
  if (total === 0) return h('span', { class: 'muted', text: 'None' });
  const counts = h('div', { class: 'saves-building-counts' });
  const show = () => {
    const discovered = edit.discoverBuildings ? total : map.buildingDiscovered;
    const done = edit.completeBuildings ? total : map.buildingDone;
    replace(counts,
      h('span', { text: `Discovered ${formatCount(discovered)}/${formatCount(total)}` }),
      h('span', { text: `Done ${formatCount(done)}/${formatCount(total)}` }),
      edit.discoverBuildings || edit.completeBuildings ? badge('On save', 'info') : null);
  };
  const action = (key, text, already) => {
    const button = h('button', {
      class: 'btn btn-secondary btn-sm',
      type: 'button',
      'aria-pressed': String(edit[key]),
      'aria-label': `${text} on ${label}`,
      disabled: already && !edit[key],
      title: already ? 'Already all' : null,
      onclick: () => {
        edit[key] = !edit[key];
        button.setAttribute('aria-pressed', String(edit[key]));
        show();
        ctx.changed();
      },
    }, text);
    return button;
  };
  show();
  return [counts, h('div', { class: 'saves-building-actions' },
    action('discoverBuildings', 'Discover all', map.buildingDiscovered >= total),
    action('completeBuildings', 'Complete all', map.buildingDone >= total))];
}
