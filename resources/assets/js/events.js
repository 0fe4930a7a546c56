// Reads a long operation's event stream (text/event-stream over fetch) and hands
// each event object to `onEvent` as it arrives. Event types: "start" {total},
// "progress" {current, total, vid}, "cancelled" {done, total}, "done" {...},
// "error" {msg}.

import { send, report, errorFromAnswer } from './api.js';
import { parseEventChunk, finishEventStream } from './event_parser.js';

export { parseEventChunk, finishEventStream, parseEventText } from './event_parser.js';

// Resolves with the last event received (normally "done", "cancelled" or "error"),
// or null when the stream closed without any. A refused request (non-2xx) or an
// unreachable service is shown like any API failure and rejects with an ApiError;
// aborting through `signal` rejects with the AbortError.
// `method` defaults to POST when a body is given, GET otherwise; `quiet` and
// `errorBox` work as in apiGet.
export async function readEventStream(url, { method, body, onEvent, signal, quiet, errorBox } = {}) {
  const options = { quiet, errorBox };
  const init = {
    method: method ?? (body === undefined ? 'GET' : 'POST'),
    headers: { Accept: 'text/event-stream' },
    signal,
    cache: 'no-store',
  };
  if (body !== undefined) {
    init.headers['Content-Type'] = 'application/json';
    init.body = JSON.stringify(body);
  }

  const response = await send(url, init, options);
  if (!response.ok) {
    const text = await response.text();
    let data = null;
    try {
      data = JSON.parse(text);
    } catch {
      data = null;
    }
    throw report(errorFromAnswer(response.status, data, text), options);
  }

  let last = null;
  const deliver = (events) => {
    for (const event of events) {
      last = event;
      onEvent?.(event);
    }
  };

  const decoder = new TextDecoder();
  let rest = '';
  if (!response.body) {
    const result = parseEventChunk('', await response.text());
    deliver(result.events);
    deliver(finishEventStream(result.rest));
    return last;
  }
  const reader = response.body.getReader();
  try {
    for (;;) {
      const { value, done } = await reader.read();
      if (done) break;
      const result = parseEventChunk(rest, decoder.decode(value, { stream: true }));
      rest = result.rest;
      deliver(result.events);
    }
  } catch (error) {
    if (error?.name === 'AbortError') throw error;
    throw report(errorFromAnswer(0, { error: 'The connection to the editor service was lost during the operation' }), options);
  } finally {
    reader.releaseLock();
  }
  const tail = parseEventChunk(rest, decoder.decode());
  deliver(tail.events);
  deliver(finishEventStream(tail.rest));
  return last;
}
