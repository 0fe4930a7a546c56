// Shared building blocks of the views: cards, empty states, badges, key/value rows.

import { h } from '../dom.js';
import { icon } from '../icons.js';

// A card with a title row (icon, title, optional badge and actions) and a body.
export function card({ title, iconName, badge, actions, className, id } = {}, ...body) {
  return h(
    'section',
    { class: ['card', className], id, 'aria-label': title },
    title
      ? h(
          'header',
          { class: 'card-header' },
          iconName ? h('span', { class: 'card-icon' }, icon(iconName, { size: 18 })) : null,
          h('h2', { class: 'card-title', text: title }),
          badge ?? null,
          h('div', { class: 'card-actions' }, actions ?? null),
        )
      : null,
    h('div', { class: 'card-body' }, body),
  );
}

// kind: 'neutral' | 'success' | 'warning' | 'danger' | 'info'; title: a tooltip.
export function badge(text, kind = 'neutral', { title } = {}) {
  return h('span', { class: ['badge', `badge-${kind}`], title, text });
}

// A centred message for an area or a card that has nothing to show yet.
export function emptyState({ iconName = 'info', title, text, actions, compact = false } = {}) {
  return h(
    'div',
    { class: ['empty-state', compact && 'empty-state-compact'] },
    h('div', { class: 'empty-state-icon' }, icon(iconName, { size: compact ? 22 : 30 })),
    h('h2', { class: 'empty-state-title', text: title }),
    text ? (Array.isArray(text) ? text.map((t) => h('p', { class: 'empty-state-text', text: t })) : h('p', { class: 'empty-state-text', text })) : null,
    actions ? h('div', { class: 'empty-state-actions' }, actions) : null,
  );
}

// A definition row: label on the left, value (monospace when `code`) on the right.
export function detailRow(label, value, { code = false } = {}) {
  return h('div', { class: 'detail-row' },
    h('dt', { class: 'detail-label', text: label }),
    h('dd', { class: ['detail-value', code && 'mono'], text: value }));
}

// Placeholder lines while content loads.
export function skeleton(lines = 2) {
  return h('div', { class: 'skeleton', 'aria-busy': 'true', 'aria-label': 'Loading' },
    Array.from({ length: lines }, (_, i) => h('div', { class: 'skeleton-line', style: { width: `${90 - i * 25}%` } })));
}
