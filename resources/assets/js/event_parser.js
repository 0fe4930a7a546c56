// Parser for the service's event streams: each event is "data: " + one JSON object
// + a blank line. Pure functions, no DOM, so node runs them in unit tests.
//
// Chunks from the network split anywhere (inside an event, inside "\r\n"), so the
// parser hands back what it could not finish and is called again with the next
// chunk:
//     let rest = '';
//     for (const chunk of chunks) { const r = parseEventChunk(rest, chunk); rest = r.rest; use(r.events); }
//     use(finishEventStream(rest));

// Given the text left over from the previous call and a new chunk, returns the
// complete events in order and the text still waiting for its blank line.
export function parseEventChunk(rest, chunk) {
  let text = rest + chunk;
  // A trailing "\r" may be the first half of "\r\n"; keep it for the next chunk.
  let held = '';
  if (text.endsWith('\r')) {
    held = '\r';
    text = text.slice(0, -1);
  }
  text = text.replace(/\r\n?/g, '\n');
  const blocks = text.split('\n\n');
  const unfinished = blocks.pop();
  const events = [];
  for (const block of blocks) {
    const event = parseBlock(block);
    if (event) events.push(event);
  }
  return { events, rest: unfinished + held };
}

// The events in text left over when the stream ended (a last event whose blank
// line never came).
export function finishEventStream(rest) {
  const event = parseBlock(rest.replace(/\r\n?/g, '\n'));
  return event ? [event] : [];
}

// Every event in a sequence of chunks, for callers that have the whole text.
export function parseEventText(chunks) {
  let rest = '';
  const events = [];
  for (const chunk of Array.isArray(chunks) ? chunks : [chunks]) {
    const result = parseEventChunk(rest, chunk);
    rest = result.rest;
    events.push(...result.events);
  }
  events.push(...finishEventStream(rest));
  return events;
}

// One event block: its "data:" lines joined by line feeds (the stream format's
// rule), parsed as JSON. Blocks without data (comments, keep-alives) give nothing;
// data that is not a JSON object gives an error event, so a broken stream is
// reported rather than silently skipped.
function parseBlock(block) {
  const data = [];
  for (const line of block.split('\n')) {
    if (line.startsWith('data:')) data.push(line.slice(line.startsWith('data: ') ? 6 : 5));
  }
  if (data.length === 0) return null;
  const payload = data.join('\n');
  try {
    const value = JSON.parse(payload);
    if (value && typeof value === 'object' && !Array.isArray(value)) return value;
  } catch {
    // reported below
  }
  return { type: 'error', msg: 'The editor service sent an unreadable progress event', raw: payload };
}
