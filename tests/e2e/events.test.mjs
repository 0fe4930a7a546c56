// Unit tests of the page's event-stream parser and stream reader, run by node.

import test from 'node:test';
import assert from 'node:assert/strict';

import { parseEventChunk, finishEventStream, parseEventText } from '../../resources/assets/js/event_parser.js';
import { readEventStream } from '../../resources/assets/js/events.js';
import { ApiError, NOT_RESPONDING } from '../../resources/assets/js/api.js';

const EVENTS = [
  { type: 'start', total: 2 },
  { type: 'progress', current: 1, total: 2, vid: 'scout_800' },
  { type: 'progress', current: 2, total: 2, vid: 'tuz_119' },
  { type: 'done', updated: 2, message: 'Vehicle list refreshed – 2 trucks' },
];
const wire = (events, eol = '\n') => events.map((e) => `data: ${JSON.stringify(e)}${eol}${eol}`).join('');

test('a whole stream in one chunk gives every event in order', () => {
  const { events, rest } = parseEventChunk('', wire(EVENTS));
  assert.deepEqual(events, EVENTS);
  assert.equal(rest, '');
});

test('an event split at any position is delivered once, whole', () => {
  const text = wire(EVENTS);
  for (let cut = 0; cut <= text.length; cut++) {
    const first = parseEventChunk('', text.slice(0, cut));
    const second = parseEventChunk(first.rest, text.slice(cut));
    assert.deepEqual([...first.events, ...second.events], EVENTS, `cut at ${cut}`);
    assert.equal(second.rest, '');
  }
});

test('a stream fed one character at a time matches the whole stream', () => {
  assert.deepEqual(parseEventText([...wire(EVENTS)]), EVENTS);
});

test('CRLF line ends work wherever the chunks split, also inside a CRLF', () => {
  const multiLine = 'data: {"type": "progress",\r\ndata: "current": 1}\r\n\r\n';
  const text = wire(EVENTS, '\r\n') + multiLine;
  const expected = [...EVENTS, { type: 'progress', current: 1 }];
  for (let cut = 0; cut <= text.length; cut++) {
    assert.deepEqual(parseEventText([text.slice(0, cut), text.slice(cut)]), expected, `cut at ${cut}`);
  }
});

test('an unfinished event waits for its blank line, and the end of the stream flushes it', () => {
  const partial = parseEventChunk('', 'data: {"type":"cancelled","done":1,"total":3}\n');
  assert.deepEqual(partial.events, []);
  assert.deepEqual(finishEventStream(partial.rest), [{ type: 'cancelled', done: 1, total: 3 }]);
  assert.deepEqual(finishEventStream(''), []);
});

test('blocks without data are skipped and several data lines are joined', () => {
  const text = ': keep-alive\n\ndata: {"type":"progress",\ndata: "current":1}\n\n';
  assert.deepEqual(parseEventText([text]), [{ type: 'progress', current: 1 }]);
  assert.deepEqual(parseEventText(['data:{"type":"done"}\n\n']), [{ type: 'done' }]);
});

test('data that is not a JSON object becomes an error event instead of vanishing', () => {
  const [bad, array] = parseEventText(['data: {"type": "progress"\n\ndata: [1, 2]\n\n']);
  assert.equal(bad.type, 'error');
  assert.match(bad.msg, /unreadable/);
  assert.equal(array.type, 'error');
});

// A fetch stand-in whose answer body arrives in the given byte chunks.
function fakeFetch({ status = 200, chunks = [], headers = { 'Content-Type': 'text/event-stream' } }) {
  const calls = [];
  const fn = async (url, init) => {
    calls.push({ url, init });
    const body = new ReadableStream({
      start(controller) {
        for (const chunk of chunks) controller.enqueue(chunk);
        controller.close();
      },
    });
    return new Response(body, { status, headers });
  };
  fn.calls = calls;
  return fn;
}

test('readEventStream decodes UTF-8 split inside a character and reports each event', async (t) => {
  const bytes = new TextEncoder().encode(wire(EVENTS));
  const dash = bytes.indexOf(0xe2); // first byte of the three-byte dash in the done message
  assert.ok(dash > 0);
  const fetch = fakeFetch({ chunks: [bytes.slice(0, 7), bytes.slice(7, dash + 1), bytes.slice(dash + 1)] });
  t.mock.method(globalThis, 'fetch', fetch);

  const seen = [];
  const last = await readEventStream('/api/vehicle/refresh', { body: { force: true }, onEvent: (e) => seen.push(e) });
  assert.deepEqual(seen, EVENTS);
  assert.deepEqual(last, EVENTS.at(-1));
  assert.equal(fetch.calls[0].init.method, 'POST');
  assert.equal(fetch.calls[0].init.body, '{"force":true}');
});

test('readEventStream rejects a refused request with the error answer', async (t) => {
  const answer = { error: 'A scan is already running', hint: 'Wait for it to finish' };
  t.mock.method(globalThis, 'fetch', fakeFetch({
    status: 409,
    headers: { 'Content-Type': 'application/json' },
    chunks: [new TextEncoder().encode(JSON.stringify(answer))],
  }));
  await assert.rejects(readEventStream('/api/vehicle/scan', { quiet: true, onEvent: () => assert.fail('no event expected') }), (error) => {
    assert.ok(error instanceof ApiError);
    assert.equal(error.status, 409);
    assert.equal(error.message, answer.error);
    assert.equal(error.hint, answer.hint);
    assert.deepEqual(error.body, answer);
    return true;
  });
});

test('readEventStream reports an unreachable service as not responding', async (t) => {
  t.mock.method(globalThis, 'fetch', async () => {
    throw new TypeError('fetch failed');
  });
  await assert.rejects(readEventStream('/api/vehicle/scan', { quiet: true }), (error) => {
    assert.ok(error instanceof ApiError);
    assert.equal(error.status, 0);
    assert.equal(error.message, NOT_RESPONDING);
    return true;
  });
});
