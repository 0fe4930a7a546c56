// JSON calls to the editor service. Every failure is shown to the user once (a
// notification, or an inline error box the caller passes) and then thrown as an
// ApiError carrying the status and the answer's body, so callers only decide what
// the screen shows next.

import { showToast } from './toast.js';
import { errorBox } from './components/error_box.js';
import { replace } from './dom.js';

export const NOT_RESPONDING = 'The editor service is not responding';

export class ApiError extends Error {
  // status 0 means no answer at all (the service is unreachable).
  constructor(message, status, body) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
    this.body = body ?? null;
    this.hint = typeof body?.hint === 'string' ? body.hint : undefined;
    this.trace = typeof body?.trace === 'string' ? body.trace : undefined;
    this.shown = false;
  }
}

// Reachability of the service as seen by the last call, for the header indicator.
const serviceListeners = new Set();
let serviceUp = null;
export function onServiceState(listener) {
  serviceListeners.add(listener);
  if (serviceUp !== null) listener(serviceUp);
  return () => serviceListeners.delete(listener);
}
export function noteServiceState(up) {
  if (up === serviceUp) return;
  serviceUp = up;
  for (const listener of serviceListeners) listener(up);
}

// Options shared by every call:
//   quiet:    do not show the failure (the caller shows its own state)
//   errorBox: element to fill with an inline error box instead of a notification
//   signal:   AbortSignal; an aborted call rejects with the AbortError, never shown
export function apiGet(path, options = {}) {
  return request('GET', path, undefined, options);
}

export function apiPost(path, body = {}, options = {}) {
  return request('POST', path, body, options);
}

async function request(method, path, body, options) {
  const init = { method, headers: { Accept: 'application/json' }, signal: options.signal, cache: 'no-store' };
  if (body !== undefined) {
    init.headers['Content-Type'] = 'application/json';
    init.body = JSON.stringify(body);
  }
  const response = await send(path, init, options);
  const text = await response.text();
  let data = null;
  let parsed = text.trim() === '';
  if (!parsed) {
    try {
      data = JSON.parse(text);
      parsed = true;
    } catch {
      data = null;
    }
  }
  if (!response.ok) throw report(errorFromAnswer(response.status, data, text), options);
  if (!parsed) throw report(new ApiError('The editor service sent an answer that could not be read', response.status, null), options);
  return data;
}

// fetch() with the network failure turned into an ApiError; shared with the
// event-stream reader.
export async function send(path, init, options = {}) {
  try {
    const response = await fetch(path, init);
    noteServiceState(true);
    return response;
  } catch (error) {
    if (error?.name === 'AbortError') throw error;
    noteServiceState(false);
    throw report(new ApiError(NOT_RESPONDING, 0, null), options);
  }
}

// The error answer is {"error": message, "hint"?, "trace"?}; anything else still
// gives the user a message naming the status.
export function errorFromAnswer(status, data, text = '') {
  const body = data && typeof data === 'object' && !Array.isArray(data) ? data : null;
  let message = typeof body?.error === 'string' && body.error.trim() ? body.error : '';
  if (!message) {
    const plain = body ? '' : String(text).trim().slice(0, 200);
    message = plain && !plain.startsWith('<') ? plain : `The editor service answered with status ${status}`;
  }
  return new ApiError(message, status, body);
}

// Shows `error` as the options ask, once, and returns it for throwing.
export function report(error, options = {}) {
  if (error.shown || options.quiet) return error;
  error.shown = true;
  if (options.errorBox) {
    replace(options.errorBox, errorBox(error));
  } else {
    showToast({ kind: 'error', title: error.message, detail: error.hint, trace: error.trace });
  }
  return error;
}
