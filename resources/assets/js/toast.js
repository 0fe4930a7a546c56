// Notifications in the corner of the window. Errors stay longer and are announced
// at once (role="alert"); hovering a notification keeps it open, but never past
// MAX_SHOWN_MS after it appeared. Notifications never cover what registered
// with keepToastsClear (the save bar does): they move up above it, or to the
// top of the window when there is no room.

import { h } from './dom.js';
import { icon } from './icons.js';

const MAX_VISIBLE = 4;
const MAX_SHOWN_MS = 20000;
const MARGIN = 20;
const HEADER = 64; // below the app header when placed at the top
const ICONS = { error: 'alert', success: 'check', info: 'info' };

const keptClear = new Set();
const placed = new WeakSet(); // kept-clear elements seen on the page; gone once they leave it
let observer = null; // while notifications show: the kept-clear elements' sizes

function region() {
  let el = document.getElementById('toast-region');
  if (!el) {
    el = h('div', { id: 'toast-region', class: 'toast-region', 'aria-live': 'polite' });
    document.body.append(el);
  }
  return el;
}

// Notifications stay clear of `el` while it is on the page; returns a function
// that ends that.
export function keepToastsClear(el) {
  keptClear.add(el);
  observer?.observe(el);
  // Registered before it is put on the page: placed once it is there.
  requestAnimationFrame(placeToasts);
  return () => {
    keptClear.delete(el);
    placeToasts();
  };
}

// The bottom offset that keeps a region of `size` {width, height} at the right
// edge clear of `rects` in a window of `view` {width, height}, or null when only
// the top of the window has room. Free of the DOM so node can test it.
export function toastOffset(size, rects, view, margin = MARGIN, top = HEADER) {
  const left = view.width - margin - size.width;
  let bottom = margin;
  // Clearing one rectangle can move the region onto another: go over them until none overlaps.
  for (let moved = true; moved;) {
    moved = false;
    for (const r of rects) {
      const regionTop = view.height - bottom - size.height;
      const regionBottom = view.height - bottom;
      const overlaps = r.right > left && r.left < view.width - margin && r.bottom > regionTop && r.top < regionBottom;
      if (!overlaps) continue;
      bottom = view.height - r.top + 12;
      moved = true;
    }
  }
  return view.height - bottom - size.height < top ? null : bottom;
}

function placeToasts() {
  const host = document.getElementById('toast-region');
  if (!host) return;
  const rects = [];
  for (const el of keptClear) {
    if (!el.isConnected) {
      if (placed.has(el)) keptClear.delete(el);
      continue;
    }
    placed.add(el);
    const r = el.getBoundingClientRect();
    if (r.width > 0 && r.height > 0 && r.bottom > 0 && r.top < window.innerHeight) rects.push(r);
  }
  const box = host.getBoundingClientRect();
  const bottom = toastOffset({ width: box.width, height: box.height }, rects, { width: window.innerWidth, height: window.innerHeight });
  host.style.bottom = bottom === null ? 'auto' : `${bottom}px`;
  host.style.top = bottom === null ? `${HEADER}px` : 'auto';
}

// While notifications show, they follow scrolling, resizing and a kept-clear
// element that grows (an error in the save bar).
function watch() {
  if (observer) return;
  observer = new ResizeObserver(placeToasts);
  for (const el of keptClear) observer.observe(el);
  observer.observe(region());
  const stop = () => {
    if (region().children.length > 0) return;
    observer.disconnect();
    observer = null;
    document.removeEventListener('scroll', placeToasts, true);
    window.removeEventListener('resize', placeToasts);
    region().removeEventListener('toast-gone', stop);
  };
  document.addEventListener('scroll', placeToasts, { capture: true, passive: true });
  window.addEventListener('resize', placeToasts);
  region().addEventListener('toast-gone', stop);
}

// kind: 'error' | 'success' | 'info'. `detail` is a second line (for example a
// hint), `trace` a diagnostic text shown folded. Returns a function that closes it.
export function showToast({ kind = 'info', title, detail, trace, timeout } = {}) {
  const host = region();
  const ms = timeout ?? (kind === 'error' ? 12000 : 5000);
  const until = Date.now() + MAX_SHOWN_MS;
  let timer = null;

  const close = () => {
    clearTimeout(timer);
    toast.classList.add('toast-leaving');
    setTimeout(() => {
      toast.remove();
      placeToasts();
      host.dispatchEvent(new Event('toast-gone'));
    }, 160);
  };
  // Hovering pauses the countdown, up to the notification's last moment.
  const arm = (wanted) => {
    clearTimeout(timer);
    if (ms > 0) timer = setTimeout(close, Math.max(0, Math.min(wanted, until - Date.now())));
  };

  const toast = h(
    'div',
    {
      class: ['toast', `toast-${kind}`],
      role: kind === 'error' ? 'alert' : 'status',
      onmouseenter: () => arm(MAX_SHOWN_MS),
      onmouseleave: () => arm(ms),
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
  placeToasts();
  watch();
  arm(ms);
  return close;
}

// A failed call as an error notification: its message, the service's hint and
// trace. An aborted call shows nothing: the screen that made it is gone.
export function toastError(error) {
  if (error?.name === 'AbortError') return;
  showToast({ kind: 'error', title: error?.message || String(error), detail: error?.hint, trace: error?.trace });
}
