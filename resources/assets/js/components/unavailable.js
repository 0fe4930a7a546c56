// The screen of an area whose features are not in this build: says so plainly and
// what the area is for, and offers the way back to the overview.

import { h, replace } from '../dom.js';
import { emptyState } from './ui.js';
import { icon } from '../icons.js';

export function renderUnavailable(body, { iconName, title, text }) {
  replace(
    body,
    h(
      'div',
      { class: 'card card-empty' },
      emptyState({
        iconName,
        title,
        text,
        actions: h('a', { class: 'btn btn-secondary', href: '#/home' }, 'Back to overview', icon('arrow', { size: 16 })),
      }),
    ),
  );
}
