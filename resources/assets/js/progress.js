// Progress panel for a long operation, driven by its event stream: indeterminate
// until "start", then current/total with the item being worked on, and a final
// state for "done", "cancelled" or "error". An optional Cancel button asks the
// operation to stop; the stream then ends with "cancelled". A failure that comes
// as no event (a refused start, a lost link) shows in the panel and as a
// notification.

import { h } from './dom.js';
import { icon } from './icons.js';
import { apiPost } from './api.js';
import { readEventStream } from './events.js';
import { toastError } from './toast.js';

const FINAL = new Set(['done', 'cancelled', 'error']);

// title:       what runs ("Refreshing the vehicle list"); finalTitles {done,
//              cancelled, error} replace it once the operation ended, so the
//              panel never says it still runs ("Vehicle list refreshed")
// cancel():    asks the operation to stop (its area's call); or cancelRoute, a
//              POST route that does (no Cancel button without either)
// describeDone(event): text for the finished state; by default the event's
//              "message", else "Finished".
// describeItem(event): text for the item of a "progress" event; default its "vid".
export function createProgress({ title = 'Working', finalTitles = {}, cancel: askToStop, cancelRoute, cancelBody = {}, describeDone, describeItem } = {}) {
  const stop = askToStop ?? (cancelRoute ? () => apiPost(cancelRoute, cancelBody) : null);
  const titleEl = h('div', { class: 'progress-title', text: title });
  const countEl = h('div', { class: 'progress-count' });
  const fill = h('div', { class: 'progress-fill' });
  const bar = h('div', { class: 'progress-bar', role: 'progressbar', 'aria-label': title, 'aria-valuemin': '0' }, fill);
  const statusEl = h('div', { class: 'progress-status', 'aria-live': 'polite' });
  const cancelButton = stop
    ? h('button', { class: 'btn btn-secondary btn-sm progress-cancel', type: 'button', onclick: cancel }, 'Cancel')
    : null;
  const el = h(
    'div',
    { class: 'progress', dataset: { state: 'idle' } },
    h('div', { class: 'progress-head' }, h('span', { class: 'progress-icon' }), titleEl, countEl, cancelButton),
    bar,
    statusEl,
  );

  let total = 0;
  let current = 0;

  function setState(state, statusText) {
    el.dataset.state = state;
    statusEl.textContent = statusText ?? '';
    if (FINAL.has(state) && finalTitles[state]) titleEl.textContent = finalTitles[state];
    const glyph = { done: 'check', cancelled: 'info', error: 'alert' }[state];
    el.querySelector('.progress-icon').replaceChildren(glyph ? icon(glyph, { size: 18 }) : '');
    if (cancelButton) cancelButton.hidden = FINAL.has(state) || state === 'idle';
  }

  function setFraction(done, of) {
    total = Math.max(0, Number(of) || 0);
    current = Math.min(Math.max(0, Number(done) || 0), total || Infinity);
    const pct = total > 0 ? (current / total) * 100 : 0;
    fill.style.width = `${pct}%`;
    bar.setAttribute('aria-valuemax', String(total));
    bar.setAttribute('aria-valuenow', String(current));
    countEl.textContent = total > 0 ? `${current} of ${total}` : '';
  }

  function reset(newTitle) {
    if (newTitle) title = newTitle;
    titleEl.textContent = title;
    bar.setAttribute('aria-label', title);
    total = 0;
    current = 0;
    fill.style.width = '';
    bar.removeAttribute('aria-valuenow');
    bar.removeAttribute('aria-valuemax');
    countEl.textContent = '';
    if (cancelButton) {
      cancelButton.disabled = false;
      cancelButton.textContent = 'Cancel';
    }
    setState('running', 'Starting…');
    el.dataset.determinate = 'false';
  }

  // Applies one event object from the stream.
  function update(event) {
    switch (event?.type) {
      case 'start':
        el.dataset.determinate = 'true';
        setFraction(0, event.total);
        setState('running', total > 0 ? 'Working…' : 'Nothing to do');
        break;
      case 'progress':
        el.dataset.determinate = 'true';
        setFraction(event.current, event.total ?? total);
        setState('running', describeItem ? describeItem(event) : event.vid ? `Working on ${event.vid}` : 'Working…');
        break;
      case 'done':
        el.dataset.determinate = 'true';
        if (total > 0) {
          setFraction(total, total);
        } else {
          fill.style.width = '100%';
          countEl.textContent = '';
        }
        setState('done', describeDone ? describeDone(event) : typeof event.message === 'string' ? event.message : 'Finished');
        break;
      case 'cancelled': {
        const done = Number(event.done) || 0;
        const of = Number(event.total) || total;
        setFraction(done, of);
        setState('cancelled', `Cancelled after ${done} of ${of}`);
        break;
      }
      case 'error':
        setState('error', event.msg ? String(event.msg) : 'The operation failed');
        break;
      default:
        break;
    }
  }

  // Shows a failure that did not come as an event (a refused request, a lost link).
  function fail(message) {
    setState('error', message);
  }

  async function cancel() {
    cancelButton.disabled = true;
    cancelButton.textContent = 'Cancelling…';
    try {
      await stop();
    } catch (error) {
      toastError(error);
      cancelButton.disabled = false;
      cancelButton.textContent = 'Cancel';
    }
  }

  // Starts the operation and drives the panel from its stream: `start(onEvent)`
  // opens the stream (an area's call) and resolves with its last event; a URL is
  // read as readEventStream(url, {method, body, signal}). Resolves with the final
  // event (null when the stream closed early, shown as an error).
  async function run(start, { method, body, signal, onEvent } = {}) {
    reset();
    const open = typeof start === 'function' ? start : (deliver) => readEventStream(start, { method, body, signal, onEvent: deliver });
    try {
      const last = await open((event) => {
        update(event);
        onEvent?.(event);
      });
      if (!last || !FINAL.has(last.type)) {
        fail('The operation ended without reporting a result');
        return null;
      }
      return last;
    } catch (error) {
      if (error?.name === 'AbortError') {
        fail('Stopped');
        throw error;
      }
      fail(error.message);
      toastError(error);
      return { type: 'error', msg: error.message };
    }
  }

  setState('idle');
  return { el, update, fail, reset, run, get state() { return el.dataset.state; } };
}
