// Calls to the editor service. Quiet: nothing here shows anything. A failure is
// thrown as one ApiError (the status and the error answer's message, hint and
// trace) and the view that made the call decides what the screen shows; an
// aborted call rejects with the AbortError. Endpoints are named only in the
// views/<area>/api.js modules (and desktop_api.js), as functions.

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
function noteServiceState(up) {
  if (up === serviceUp) return;
  serviceUp = up;
  for (const listener of serviceListeners) listener(up);
}

// The one request helper, shared with the event-stream reader: sends `body` (when
// given) as JSON, by POST unless `method` says otherwise, and resolves with the
// response when its status is 2xx. Any other status rejects with the ApiError of
// the error answer; no answer at all rejects with NOT_RESPONDING (status 0).
export async function request(path, { method, body, signal, accept = 'application/json' } = {}) {
  const init = { method: method ?? (body === undefined ? 'GET' : 'POST'), headers: { Accept: accept }, signal, cache: 'no-store' };
  if (body !== undefined) {
    init.headers['Content-Type'] = 'application/json';
    init.body = JSON.stringify(body);
  }
  let response;
  try {
    response = await fetch(path, init);
  } catch (error) {
    if (error?.name === 'AbortError') throw error;
    noteServiceState(false);
    throw new ApiError(NOT_RESPONDING, 0, null);
  }
  noteServiceState(true);
  if (response.ok) return response;
  const text = await response.text();
  throw errorFromAnswer(response.status, parseJson(text), text);
}

export async function apiGet(path, { signal } = {}) {
  return readJson(await request(path, { signal }));
}

export async function apiPost(path, body = {}, { signal } = {}) {
  return readJson(await request(path, { body, signal }));
}

// The answer's JSON; an empty answer is null.
async function readJson(response) {
  const text = await response.text();
  if (text.trim() === '') return null;
  const data = parseJson(text);
  if (data === undefined) throw new ApiError('The editor service sent an answer that could not be read', response.status, null);
  return data;
}

function parseJson(text) {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

// The error answer is {"error": message, "hint"?, "trace"?}; anything else still
// gives the user a message naming the status.
function errorFromAnswer(status, data, text) {
  const body = data && typeof data === 'object' && !Array.isArray(data) ? data : null;
  let message = typeof body?.error === 'string' && body.error.trim() ? body.error : '';
  if (!message) {
    const plain = body ? '' : String(text).trim().slice(0, 200);
    message = plain && !plain.startsWith('<') ? plain : `The editor service answered with status ${status}`;
  }
  return new ApiError(message, status, body);
}
