// An inline error panel for a failed request: the message, the service's hint and
// its diagnostic trace (folded). Views place it where the failed content would be.

import { h } from '../dom.js';
import { icon } from '../icons.js';

// `error` is an ApiError or any Error. `title` heads the box (the message follows);
// without it the message is the heading. `onRetry` adds a "Try again" button.
export function errorBox(error, { title, onRetry } = {}) {
  const message = error?.message || String(error);
  const hint = error?.hint;
  const trace = error?.trace;
  return h(
    'div',
    { class: 'error-box', role: 'alert' },
    h('span', { class: 'error-box-icon' }, icon('alert', { size: 20 })),
    h(
      'div',
      { class: 'error-box-content' },
      h('div', { class: 'error-box-title', text: title ?? message }),
      title ? h('div', { class: 'error-box-message', text: message }) : null,
      hint ? h('div', { class: 'error-box-hint', text: hint }) : null,
      trace ? h('details', { class: 'error-box-trace' }, h('summary', { text: 'Details' }), h('pre', { text: trace })) : null,
      onRetry
        ? h('div', { class: 'error-box-actions' },
            h('button', { class: 'btn btn-secondary btn-sm', type: 'button', onclick: onRetry }, icon('refresh', { size: 16 }), 'Try again'))
        : null,
    ),
  );
}
