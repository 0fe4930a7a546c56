// Reads a long operation's event stream (text/event-stream over fetch) and hands
// each event object to `onEvent` as it arrives. Event types: "start" {total},
// "progress" {current, total, vid}, "cancelled" {done, total}, "done" {...},
// "error" {msg}.

import { ApiError, request } from './api.js';
import { parseEventChunk, finishEventStream } from './event_parser.js';

export { parseEventChunk, finishEventStream, parseEventText } from './event_parser.js';

const LOST = 'The connection to the editor service was lost during the operation';

// Resolves with the last event received (normally "done", "cancelled" or "error"),
// or null when the stream closed without any. A refused request (non-2xx), an
// unreachable service or a link lost midway rejects with an ApiError, as every
// call does; aborting through `signal` rejects with the AbortError. `method`
// defaults to POST when a body is given, GET otherwise.
export async function readEventStream(url, { method, body, onEvent, signal } = {}) {
  const response = await request(url, { method, body, signal, accept: 'text/event-stream' });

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
    throw new ApiError(LOST, 0, null);
  } finally {
    reader.releaseLock();
  }
  const tail = parseEventChunk(rest, decoder.decode());
  deliver(tail.events);
  deliver(finishEventStream(tail.rest));
  return last;
}
