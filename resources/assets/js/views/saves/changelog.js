// The change-log table: one row per entry {field, from, to, category}, as a save
// answers it and as a backup's changelog.json stores it.

import { h } from '../../dom.js';
import { badge } from '../../components/ui.js';

const CATEGORY_LABELS = {
  general: 'General',
  difficulty: 'Difficulty',
  recovery: 'Recovery',
  resources: 'Resources',
  maps: 'Maps',
  trucks: 'Trucks',
  buildings: 'Buildings',
  stats: 'Statistics',
};

const text = (v) => (v === null || v === undefined ? '' : String(v));

export function changeLogTable(entries, { caption } = {}) {
  const rows = (Array.isArray(entries) ? entries : []).filter((e) => e && typeof e === 'object');
  if (rows.length === 0) return h('p', { class: 'muted changelog-empty', text: 'No values changed.' });
  return h('div', { class: 'table-wrap' },
    h('table', { class: 'data-table changelog-table' },
      caption ? h('caption', { class: 'visually-hidden', text: caption }) : null,
      h('thead', null, h('tr', null,
        h('th', { scope: 'col', text: 'Field' }),
        h('th', { scope: 'col', text: 'From' }),
        h('th', { scope: 'col', class: 'changelog-arrow-col' }, h('span', { class: 'visually-hidden', text: 'becomes' })),
        h('th', { scope: 'col', text: 'To' }),
        h('th', { scope: 'col', text: 'Category' }))),
      h('tbody', null, rows.map((e) => h('tr', { dataset: { category: text(e.category) } },
        h('td', { class: 'changelog-field', text: text(e.field) }),
        h('td', { class: 'changelog-from', text: text(e.from) }),
        h('td', { class: 'changelog-arrow', 'aria-hidden': 'true', text: '→' }),
        h('td', { class: 'changelog-to', text: text(e.to) }),
        h('td', { class: 'changelog-category' }, badge(CATEGORY_LABELS[e.category] ?? text(e.category), 'neutral')))))));
}
