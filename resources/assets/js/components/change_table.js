// The table of what a save changed, the same in every editor: one row per
// value with its label, the old value, an arrow and the new value, and the
// part of the item it belongs to as a badge (a save's category, a vehicle's
// tab or wheel). rows: [{field, from, to, group?}], texts as shown; `caption`
// names the table for screen readers; `groupName(group)` gives a group's label.

import { h } from '../dom.js';
import { badge } from './ui.js';

const text = (v) => (v === null || v === undefined ? '' : String(v));

export function changeTable(rows, { caption, groupTitle = 'Category', groupName = text } = {}) {
  const list = (Array.isArray(rows) ? rows : []).filter((e) => e && typeof e === 'object');
  if (list.length === 0) return h('p', { class: 'muted changelog-empty', text: 'No values changed.' });
  const grouped = list.some((e) => text(e.group) !== '');
  return h('div', { class: 'table-wrap' },
    h('table', { class: 'data-table changelog-table' },
      caption ? h('caption', { class: 'visually-hidden', text: caption }) : null,
      h('thead', null, h('tr', null,
        h('th', { scope: 'col', text: 'Field' }),
        h('th', { scope: 'col', text: 'From' }),
        h('th', { scope: 'col', class: 'changelog-arrow-col' }, h('span', { class: 'visually-hidden', text: 'becomes' })),
        h('th', { scope: 'col', text: 'To' }),
        grouped ? h('th', { scope: 'col', text: groupTitle }) : null)),
      h('tbody', null, list.map((e) => h('tr', { dataset: { category: text(e.group) } },
        h('td', { class: 'changelog-field', text: text(e.field) }),
        h('td', { class: 'changelog-from', text: text(e.from) }),
        h('td', { class: 'changelog-arrow', 'aria-hidden': 'true', text: '→' }),
        h('td', { class: 'changelog-to', text: text(e.to) }),
        grouped ? h('td', { class: 'changelog-category' }, badge(groupName(e.group), 'neutral')) : null)))));
}
