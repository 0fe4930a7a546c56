// Notifications in the corner of the window. Errors stay longer and are announced
// at once (role="alert"); hovering a notification keeps it open.

import { h } from './dom.js';
import { icon } from './icons.js';

const MAX_VISIBLE = 4;
const ICONS = { error: 'alert', success: 'check', info: 'info' };

function region() {
  let el = document.getElementById('toast-region');
  if (!el) {
    el = h('div', { id: 'toast-region', class: 'toast-region', 'aria-live': 'polite' });
    document.body.append(el);
  }
  return el;
}

// kind: 'error' | 'success' | 'info'. `detail` is a second line (for example a
// hint), `trace` a diagnostic text shown folded. Returns a function that closes it.
export function showToast({ kind = 'info', title, detail, trace, timeout } = {}) {
  const host = region();
  const ms = timeout ?? (kind === 'error' ? 12000 : 5000);
  let timer = null;

  const close = () => {
    clearTimeout(timer);
    toast.classList.add('toast-leaving');
    setTimeout(() => toast.remove(), 160);
  };
  const arm = () => {
    if (ms > 0) timer = setTimeout(close, ms);
  };

  const toast = h(
    'div',
    {
      class: ['toast', `toast-${kind}`],
      role: kind === 'error' ? 'alert' : 'status',
      onmouseenter: () => clearTimeout(timer),
      onmouseleave: arm,
    },
    h('span', { class: 'toast-icon' }, icon(ICONS[kind] ?? 'info', { size: 18 })),
    h(
      'div',
      { class: 'toast-content' },
      h('div', { class: 'toast-title', text: title }),
      detail ? h('div', { class: 'toast-detail', text: detail }) : null,
      trace
        ? h('details', { class: 'toast-trace' }, h('summary', { text: 'Details' }), h('pre', { text: trace }))
        : null,
    ),
    h('button', { class: 'icon-button toast-close', type: 'button', 'aria-label': 'Dismiss', onclick: close },
      icon('close', { size: 16 })),
  );

  host.append(toast);
  while (host.children.length > MAX_VISIBLE) host.firstElementChild.remove();
  arm();
  return close;
}

// A failed call as an error notification: its message, the service's hint and
// trace. An aborted call shows nothing: the screen that made it is gone.
export function toastError(error) {
  if (error?.name === 'AbortError') return;
  showToast({ kind: 'error', title: error?.message || String(error), detail: error?.hint, trace: error?.trace });
}
