// Browser checks of the Vehicles screen against the real program on the demo
// installation (run.mjs starts it with --demo): the fresh install that asks for
// a scan, cancelled and finished scans and refreshes, opening a vehicle,
// editing torque and a wheel value, saving with a backup and seeing the values
// come back, and the service's errors. What the screen must show is read from
// the service's own answers and from the files it wrote.

import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const TRUCKS = 'ssl/autogen_designer_wizard/trucks/';
const TORQUE = 'properties.prop_truck_rb.engine.params.torque';
const WHEEL_VALUES = ['properties.prop_truck_wheel.radius', 'properties.prop_truck_wheel.width', 'properties.prop_truck_wheel.mass'];
const AUTO_BACKUP = (vid) => new RegExp(`^${vid}_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d_auto$`);
// Copies of the demo's vehicle folders in the big archive: enough vehicles that
// a scan or refresh is still running when Cancel reaches the service.
const COPIES = 150;
// Numbers as every screen shows them.
const shown = (n) => n.toLocaleString('en-US', { maximumFractionDigits: 20 });

// The entries of a ZIP archive (stored or deflated), in directory order.
function readZip(buf) {
  let eocd = buf.length - 22;
  while (eocd >= 0 && buf.readUInt32LE(eocd) !== 0x06054b50) eocd--;
  if (eocd < 0) throw new Error('not a ZIP archive');
  const entries = [];
  let at = buf.readUInt32LE(eocd + 16);
  for (let i = buf.readUInt16LE(eocd + 10); i > 0; i--) {
    const method = buf.readUInt16LE(at + 10);
    const size = buf.readUInt32LE(at + 20);
    const nameLength = buf.readUInt16LE(at + 28);
    const local = buf.readUInt32LE(at + 42);
    const start = local + 30 + buf.readUInt16LE(local + 26) + buf.readUInt16LE(local + 28);
    const raw = buf.subarray(start, start + size);
    entries.push({ name: buf.toString('utf8', at + 46, at + 46 + nameLength), data: method === 8 ? zlib.inflateRawSync(raw) : Buffer.from(raw) });
    at += 46 + nameLength + buf.readUInt16LE(at + 30) + buf.readUInt16LE(at + 32);
  }
  return entries;
}

// A ZIP archive of stored entries.
function writeZip(entries) {
  const parts = [];
  const central = [];
  let offset = 0;
  for (const { name, data } of entries) {
    const nameBytes = Buffer.from(name, 'utf8');
    const crc = zlib.crc32(data);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(data.length, 18);
    local.writeUInt32LE(data.length, 22);
    local.writeUInt16LE(nameBytes.length, 26);
    const record = Buffer.alloc(46);
    record.writeUInt32LE(0x02014b50, 0);
    record.writeUInt16LE(20, 4);
    record.writeUInt16LE(20, 6);
    record.writeUInt32LE(crc, 16);
    record.writeUInt32LE(data.length, 20);
    record.writeUInt32LE(data.length, 24);
    record.writeUInt16LE(nameBytes.length, 28);
    record.writeUInt32LE(offset, 42);
    parts.push(local, nameBytes, data);
    central.push(record, nameBytes);
    offset += 30 + nameBytes.length + data.length;
  }
  const size = central.reduce((n, b) => n + b.length, 0);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(size, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...parts, ...central, end]);
}

// A game pak holding the demo's vehicle folders and `copies - 1` renamed copies
// of each; returns its path and its number of vehicle folders (a few of the
// demo's have no main file on purpose).
function bigPak(demoPak, dir, copies) {
  const folders = readZip(fs.readFileSync(demoPak)).filter((e) => e.name.startsWith(`${TRUCKS}auto_`));
  const ids = new Set(folders.map((e) => e.name.slice(TRUCKS.length + 5).split('/')[0]));
  const entries = [];
  for (let c = 0; c < copies; c++) {
    for (const e of folders) {
      const id = e.name.slice(TRUCKS.length + 5).split('/')[0];
      entries.push({ name: c === 0 ? e.name : e.name.split(id).join(`${id}_copy${c}`), data: e.data });
    }
  }
  fs.mkdirSync(dir, { recursive: true });
  const file = path.join(dir, 'default_other.pak');
  fs.writeFileSync(file, writeZip(entries));
  return { file, vehicles: ids.size * copies };
}

// The harness of run.mjs: {ctx, expect, expectEqual, openArea, runNodeTests, horizontalOverflow, shot}.
export function vehiclesChecks({ ctx, expect, expectEqual, openArea, runNodeTests, horizontalOverflow, shot }) {
  const state = { vehicles: null, vid: null, answer: null, wheel: null, torque: null, radius: null };
  const page = () => ctx.page;
  const api = async (route, init) => {
    const response = await fetch(`${ctx.base}${route.replace(/^\//, '')}`, init);
    return { status: response.status, body: await response.json() };
  };
  const post = (route, body) => api(route, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
  const listCard = () => page().locator('#veh-list-card');
  const tiles = () => listCard().locator('.veh-tile').evaluateAll((links) => links.map((a) => a.dataset.vid));
  const editor = () => page().locator('#veh-editor');
  const input = (scope, dotPath) => editor().locator(`input[data-scope="${scope}"][name="${dotPath}"]`);
  const tab = (label) => editor().getByRole('tab', { name: label });
  const bar = () => editor().locator('.save-bar');
  const openList = async () => {
    await page().goto('about:blank');
    await page().goto(`${ctx.base}#/vehicles`);
    await page().locator('#veh-pak-card .veh-pak[data-state]').waitFor();
  };

  // Runs the operation of `button` and presses its Cancel as soon as the
  // stream has started; resolves with the final state and text of its panel.
  const runCancelled = async (button) => {
    await page().evaluate(() => {
      const root = document.getElementById('veh-operation');
      const observer = new MutationObserver(() => {
        const panel = root.querySelector('.progress[data-state="running"][data-determinate="true"]');
        const cancel = panel?.querySelector('.progress-cancel');
        if (cancel && !cancel.hidden && !cancel.disabled) {
          observer.disconnect();
          cancel.click();
        }
      });
      observer.observe(root, { subtree: true, childList: true, attributes: true });
    });
    await page().getByRole('button', { name: button, exact: true }).first().click();
    const panel = page().locator('#veh-operation .progress');
    await page().waitForFunction(() => ['done', 'cancelled', 'error'].includes(document.querySelector('#veh-operation .progress')?.dataset.state), null, { timeout: 30_000 });
    return { state: await panel.getAttribute('data-state'), text: (await panel.locator('.progress-status').textContent()).trim() };
  };

  return [
    {
      name: 'vehicles: node unit tests of the screen’s data rules',
      needsBrowser: false,
      run: () => runNodeTests('vehicles_model.test.mjs'),
    },
    {
      name: 'vehicles: the fresh install shows the demo pak and asks for a scan first; a cancelled scan or refresh says so and writes nothing',
      async run() {
        await page().setViewportSize({ width: 1200, height: 800 });
        await openArea('Vehicles');
        const pakCard = page().locator('#veh-pak-card');
        await pakCard.getByText(ctx.demo.pak, { exact: true }).waitFor();
        await pakCard.getByText('Found', { exact: true }).waitFor();
        const first = pakCard.locator('.veh-scan-first');
        await first.getByText('Scan the game archive first.').waitFor();
        await listCard().getByText('No vehicles yet', { exact: true }).waitFor();
        // One way to scan, and no search box with nothing to search.
        expectEqual(await page().getByRole('button', { name: 'Scan game archive', exact: true }).count(), 1, 'scan buttons before the first scan');
        expectEqual(await listCard().getByRole('searchbox').count(), 0, 'search boxes before the first scan');
        expectEqual((await api('/api/vehicle/list')).body, { vehicles: [] }, 'list of the fresh install');
        await shot('vehicles-fresh-1200x800.png');

        // A big archive, so that Cancel arrives while the work runs.
        const big = bigPak(ctx.demo.pak, path.join(ctx.tmp, 'big pak'), COPIES);
        expectEqual((await post('/api/vehicle/set_pak_path', { path: big.file })).status, 200, 'status of set_pak_path');
        let scan = null;
        try {
          await openList();
          await page().locator('#veh-pak-card').getByText(big.file, { exact: true }).waitFor();
          scan = await runCancelled('Scan game archive');
          expectEqual(scan.state, 'cancelled', `state of the cancelled scan (${scan.text})`);
          await page().locator('#veh-operation .progress-title').getByText('Scan cancelled', { exact: true }).waitFor();
          const [, done, of] = (scan.text.match(/^Cancelled after (\d+) of (\d+)$/) ?? []).map(Number);
          expect(of >= big.vehicles / 2 && done < of, `cancelled scan text ${scan.text}`);
          await page().locator('#veh-operation .progress-cancel').waitFor({ state: 'hidden' });
          await first.waitFor();
          expectEqual((await api('/api/vehicle/list')).body, { vehicles: [] }, 'list after the cancelled scan');
          await shot('vehicles-scan-cancelled-1200x800.png');

          const refresh = await runCancelled('Read vehicles again');
          expectEqual(refresh.state, 'cancelled', `state of the cancelled refresh (${refresh.text})`);
          const [, read, total] = (refresh.text.match(/^Cancelled after (\d+) of (\d+)$/) ?? []).map(Number);
          expect(total >= big.vehicles / 2 && read < total, `cancelled refresh text ${refresh.text}`);
        } finally {
          // A scan that was not stopped wrote the big archive's defaults; the
          // checks after this one start from the fresh install again.
          if (scan?.state === 'done') {
            fs.rmSync(path.join((await api('/api/app_paths')).body.app_data_dir, 'assets', 'vehicles', 'vehicle_defaults.json'), { force: true });
          }
          await post('/api/vehicle/set_pak_path', { path: ctx.demo.pak });
          await post('/api/vehicle/refresh_caches', {});
          fs.rmSync(path.dirname(big.file), { recursive: true, force: true });
        }
      },
    },
    {
      name: 'vehicles: the scan runs to done and the list shows the demo vehicles by category, with the new and catalogue marks and a search',
      async run() {
        await openList();
        const scan = page().locator('.veh-scan-first').getByRole('button', { name: 'Scan game archive' });
        await scan.click();
        const panel = page().locator('#veh-operation .progress');
        await page().waitForFunction(() => ['done', 'cancelled', 'error'].includes(document.querySelector('#veh-operation .progress')?.dataset.state));
        expectEqual(await panel.getAttribute('data-state'), 'done', 'state of the scan');
        // The panel ends with the state it describes.
        expectEqual((await panel.locator('.progress-title').textContent()).trim(), 'Game archive scanned', 'title of the finished scan');
        const list = (await api('/api/vehicle/list')).body.vehicles;
        state.vehicles = list;
        expect(list.length >= 20, `the demo has its vehicles (${list.length})`);
        const newCount = list.filter((v) => v.isNew).length;
        expectEqual((await panel.locator('.progress-status').textContent()).trim(), `Scanned ${list.length} vehicles · ${newCount} new`, 'scan summary');
        expectEqual(await panel.locator('.progress-count').textContent(), `${list.length} of ${list.length}`, 'scan progress count');
        await page().locator('.veh-scan-first').waitFor({ state: 'detached' });

        // The list is the service's list, each vehicle under its category.
        await listCard().locator('.veh-tile').first().waitFor();
        expectEqual((await tiles()).sort(), list.map((v) => v.id).sort(), 'vehicles listed');
        const sections = await listCard().locator('.veh-category').evaluateAll((s) => s.map((x) => [x.dataset.category, [...x.querySelectorAll('.veh-tile')].map((a) => a.dataset.vid)]));
        for (const [category, ids] of sections) {
          expectEqual(ids.map((id) => list.find((v) => v.id === id)?.category), ids.map(() => category), `vehicles under ${category}`);
        }
        expectEqual(new Set(sections.map(([c]) => c)).size, new Set(list.map((v) => v.category)).size, 'one section per category');
        for (const v of list.slice(0, 6)) {
          const tile = listCard().locator(`.veh-tile[data-vid="${v.id}"]`);
          expectEqual((await tile.locator('.veh-tile-name').textContent()), v.name, `name of ${v.id}`);
          // No defaults came with the editor here, so "new" says nothing and is not shown.
          expectEqual(await tile.getByText('Found by scan', { exact: true }).count(), 0, `new mark of ${v.id}`);
          expectEqual(await tile.getByText('Not in catalogue', { exact: true }).count(), v.known ? 0 : 1, `catalogue mark of ${v.id}`);
        }
        await shot('vehicles-list-1200x800.png');

        const wanted = list.find((v) => v.name.includes(' ')) ?? list[0];
        const searchBox = listCard().getByRole('searchbox', { name: 'Search vehicles' });
        await searchBox.fill(wanted.name.toUpperCase());
        await page().waitForFunction((n) => document.querySelectorAll('#veh-list-card .veh-tile').length === n, list.filter((v) => `${v.name} ${v.id}`.toLowerCase().includes(wanted.name.toLowerCase())).length);
        expect((await tiles()).includes(wanted.id), `search for ${wanted.name} shows it`);
        await searchBox.fill('no such vehicle anywhere');
        await listCard().getByText('No vehicle matches the search.').waitFor();
        await searchBox.fill('');

        // Reading again to done reads every vehicle.
        await page().getByRole('button', { name: 'Read vehicles again', exact: true }).click();
        await page().locator('#veh-operation .progress[data-state="done"]').waitFor();
        expectEqual((await page().locator('#veh-operation .progress-status').textContent()).trim(), `${list.length} vehicles read`, 'refresh summary');
        expectEqual((await page().locator('#veh-operation .progress-title').textContent()).trim(), 'Vehicles read again', 'title of the finished reading');
      },
    },
    {
      name: 'vehicles: a vehicle is opened, torque and a wheel value are changed, guarded, saved with a backup, and the new values come back',
      async run() {
        const p = page();
        expect(state.vehicles, 'the scan of the check before did not finish');
        // A vehicle with a torque and a wheel whose file has one of the plain wheel values.
        for (const v of state.vehicles) {
          const answer = (await api(`/api/vehicle/load/${v.id}`)).body;
          const wheel = Object.entries(answer.configExportWheels ?? {}).find(([, flat]) => WHEEL_VALUES.some((k) => typeof flat[k] === 'number'));
          if (typeof answer.engine?.torque === 'number' && wheel) {
            state.vid = v.id;
            state.answer = answer;
            state.wheel = { name: wheel[0], path: WHEEL_VALUES.find((k) => typeof wheel[1][k] === 'number'), value: null };
            state.wheel.value = wheel[1][state.wheel.path];
            break;
          }
        }
        expect(state.vid, 'a demo vehicle with a torque and a wheel value');
        const { vid, answer, wheel } = state;
        await openList();
        await listCard().locator(`.veh-tile[data-vid="${vid}"]`).click();
        await p.waitForFunction((id) => location.hash === `#/vehicles/${id}`, vid);
        await input('main', TORQUE).waitFor();
        expectEqual(await input('main', TORQUE).inputValue(), shown(answer.engine.torque), 'torque shown');
        const name = state.vehicles.find((v) => v.id === vid).name;
        state.name = name;
        expectEqual(await editor().locator('.veh-title').textContent(), name, 'vehicle name');
        const summary = editor().locator('.veh-summary');
        await summary.getByText('All values as by default').waitFor();
        // Every value the service gives a dot path for is shown at that path.
        const shownPaths = await editor().locator('[data-scope="main"][data-path]').evaluateAll((els) => els.map((e) => e.dataset.path));
        const missing = Object.keys(answer.configExportMain).filter((k) => !shownPaths.includes(k));
        expectEqual(missing, [], 'dot paths of configExportMain without a field');
        await shot('vehicles-vehicle-1200x800.png');

        state.torque = answer.engine.torque + 12345;
        await input('main', TORQUE).fill(`${state.torque}`);
        // The header follows the edits before they are saved.
        await summary.getByText('1 value differs from the defaults').waitFor();
        await summary.getByText('(with your unsaved changes)').waitFor();
        await tab('Wheels').click();
        const wheelInput = editor().locator(`input[data-wheel="${wheel.name}"][name="${wheel.path}"]`);
        expectEqual(await wheelInput.inputValue(), shown(wheel.value), `${wheel.path} of wheel ${wheel.name}`);
        state.radius = Number((wheel.value + 0.05).toFixed(3));
        await wheelInput.fill(state.radius.toFixed(3));
        await bar().getByText('Unsaved changes', { exact: true }).waitFor();
        await bar().getByText('2 values changed', { exact: true }).waitFor();
        expectEqual(await tab('Engine & drivetrain').evaluate((t) => t.classList.contains('tab-changed')), true, 'engine tab marked');
        expectEqual(await tab('Gearbox').evaluate((t) => t.classList.contains('tab-changed')), false, 'gearbox tab not marked');
        const frictionTable = editor().locator(`section.veh-wheel[data-wheel="${wheel.name}"] .veh-friction`);
        if (await frictionTable.count()) await frictionTable.scrollIntoViewIfNeeded();
        await shot('vehicles-wheels-1200x800.png');

        // Leaving asks first; keeping the edits keeps them.
        await p.getByRole('navigation', { name: 'Areas' }).getByRole('link', { name: 'Home', exact: true }).click();
        const dialog = p.getByRole('dialog', { name: 'Leave without saving?' });
        await dialog.getByRole('button', { name: 'Keep editing' }).click();
        await dialog.waitFor({ state: 'detached' });
        expectEqual(await p.evaluate(() => location.hash), `#/vehicles/${vid}`, 'hash after keeping the edits');
        // Back to the list with the browser's button asks the same, naming the vehicle.
        await p.goBack();
        await dialog.getByText(`${name} has changes that are not saved.`, { exact: false }).waitFor();
        await dialog.getByRole('button', { name: 'Keep editing' }).click();
        await dialog.waitFor({ state: 'detached' });
        expectEqual(await p.evaluate(() => location.hash), `#/vehicles/${vid}`, 'hash after Back and keeping the edits');
        await bar().getByText('2 values changed', { exact: true }).waitFor();

        const backup = bar().getByRole('checkbox', { name: 'Back up before saving' });
        expectEqual(await backup.isChecked(), true, 'back up before saving is on by default');
        const requested = p.waitForRequest((r) => r.url().endsWith(`/api/vehicle/save/${vid}`));
        const answered = p.waitForResponse((r) => r.url().endsWith(`/api/vehicle/save/${vid}`));
        await bar().getByRole('button', { name: 'Save changes', exact: true }).click();
        expectEqual((await requested).postDataJSON(), {
          changes: { [TORQUE]: state.torque },
          wheelChanges: { [wheel.name]: { [wheel.path]: state.radius } },
          do_backup: true,
        }, 'save request');
        const saved = await (await answered).json();
        expect(new RegExp(`^Saved ${vid} \\(\\d+ files\\)$`).test(saved.message), `save message ${saved.message}`);
        // Said in the vehicle's name, with what changed as a table.
        const result = editor().locator('.save-result');
        await result.locator('.save-result-title').getByText(`${name} saved · 2 changes`, { exact: true }).waitFor();
        const unit = { radius: ' m', width: ' m', mass: ' kg' }[wheel.path.split('.').pop()];
        const label = { radius: 'Radius', width: 'Width', mass: 'Mass' }[wheel.path.split('.').pop()];
        const rows = await result.locator('.changelog-table tbody tr').evaluateAll((trs) =>
          trs.map((r) => [...r.querySelectorAll('td')].filter((td) => !td.classList.contains('changelog-arrow')).map((td) => td.textContent.trim())));
        expectEqual(rows, [
          ['Torque', `${shown(answer.engine.torque)} N·m`, `${shown(state.torque)} N·m`, 'Engine & drivetrain'],
          [label, `${shown(wheel.value)}${unit}`, `${shown(state.radius)}${unit}`, `Wheel ${wheel.name}`],
        ], 'the table of what changed');
        await bar().getByText('No unsaved changes', { exact: true }).waitFor();
        expectEqual(await input('main', TORQUE).inputValue(), shown(state.torque), 'torque after the save');
        await shot('vehicles-saved-1200x800.png');

        // The backup entry holds the old and new values.
        const backupDir = (await api('/api/app_paths')).body.vehicle_backup_dir;
        const entries = fs.readdirSync(backupDir).filter((n) => AUTO_BACKUP(vid).test(n));
        expectEqual(entries.length, 1, `backup entries of ${vid} in ${backupDir}`);
        const log = JSON.parse(fs.readFileSync(path.join(backupDir, entries[0], 'changelog.json'), 'utf8'));
        expectEqual([log.vehicle, log.kind, log.changes], [vid, 'auto', { [TORQUE]: { old: answer.engine.torque, new: state.torque } }], 'change log');
        expectEqual(log.wheelChanges, { [wheel.name]: { [wheel.path]: { old: wheel.value, new: state.radius } } }, 'wheel change log');

        // A fresh page reads the new values from the game pak.
        await p.goto('about:blank');
        await p.goto(`${ctx.base}#/vehicles/${vid}`);
        await input('main', TORQUE).waitFor();
        expectEqual(await input('main', TORQUE).inputValue(), shown(state.torque), 'torque on a fresh page');
        await tab('Wheels').click();
        expectEqual(await editor().locator(`input[data-wheel="${wheel.name}"][name="${wheel.path}"]`).inputValue(), shown(state.radius), 'wheel value on a fresh page');
        const reloaded = (await api(`/api/vehicle/load/${vid}`)).body;
        expectEqual([reloaded.engine.torque, reloaded.configExportWheels[wheel.name][wheel.path]], [state.torque, state.radius], 'values the service reads back');

        // The list marks the vehicle as edited, with how many of its values differ.
        await openList();
        await listCard().locator(`.veh-tile[data-vid="${vid}"]`).getByText('Edited · 2', { exact: true }).waitFor();
        await page().locator('#veh-pak-card').getByText('1 edited', { exact: false }).waitFor();
        await page().goto(`${ctx.base}#/vehicles/${vid}`);
        await input('main', TORQUE).waitFor();
      },
    },
    {
      name: 'vehicles: a bad value is refused before saving, and a vehicle that is not in the pak shows the service’s error',
      async run() {
        const p = page();
        expect(state.vid, 'no vehicle was opened by the check before');
        await tab('Engine & drivetrain').click();
        const torque = input('main', TORQUE);
        const reason = editor().locator(`[data-path="${TORQUE}"] .field-note`);
        const save = bar().getByRole('button', { name: 'Save changes', exact: true });
        // What the game cannot take is refused, with the reason beside the field.
        for (const [typed, said] of [['-5000', 'Torque cannot be negative'], ['12,5,0', 'Check the digit grouping']]) {
          await torque.fill(typed);
          await reason.filter({ hasText: said }).waitFor();
          expectEqual([await reason.evaluate((n) => n.classList.contains('field-error')), await torque.getAttribute('aria-invalid')], [true, 'true'], `${typed} refused`);
          await bar().getByText('Check the marked fields', { exact: true }).waitFor();
          expectEqual(await save.isDisabled(), true, `save unavailable with ${typed}`);
        }
        // Far outside what the game's vehicles use: allowed, after a visible warning.
        await torque.fill('1e9');
        await reason.filter({ hasText: /^Unusual value: the game’s vehicles use [\d,]+ to [\d,]+ N·m$/ }).waitFor();
        expectEqual(await reason.evaluate((n) => n.classList.contains('field-warning')), true, 'a warning, not an error');
        await bar().getByText('1 unusual value', { exact: true }).waitFor();
        expectEqual(await save.isDisabled(), false, 'an unusual value can be saved');
        await shot('vehicles-limits-1200x800.png', editor());
        await torque.fill(String(state.torque));
        await bar().getByText('No unsaved changes', { exact: true }).waitFor();
        expectEqual(await reason.textContent(), '', 'no reason for a usual value');

        // A setting of fixed codes is a choice list of readable labels, the code shown small.
        const awd = editor().locator('select[name="properties.prop_truck_gearbox_controller.awdMode"]');
        const loadedCode = state.answer.drivetrain.awdMode;
        expectEqual(await awd.inputValue(), loadedCode, 'the code the file holds');
        const options = await awd.locator('option').evaluateAll((o) => o.map((x) => [x.value, x.textContent]));
        const codes = (await api('/api/vehicle/value_ranges')).body.choices['properties.prop_truck_gearbox_controller.awdMode'];
        expectEqual(options.map(([v]) => v).sort(), [...new Set([...codes, loadedCode])].sort(), 'the codes the game’s vehicles use');
        expect(options.some(([v, l]) => v === 'AWD_ON' && l === 'Always on'), `readable labels ${JSON.stringify(options)}`);
        const code = editor().locator('.veh-field[data-path="properties.prop_truck_gearbox_controller.awdMode"] .choice-code');
        expectEqual(await code.textContent(), loadedCode, 'the chosen code beside the list');
        const other = options.find(([v]) => v !== loadedCode);
        await awd.selectOption(other[0]);
        expectEqual(await code.textContent(), other[0], 'the code follows the choice');
        await bar().getByText('1 value changed', { exact: true }).waitFor();
        await bar().getByRole('button', { name: 'Discard changes' }).click();
        await page().getByRole('dialog').getByRole('button', { name: 'Discard changes' }).click();
        await bar().getByText('No unsaved changes', { exact: true }).waitFor();
        // A code the file holds that the game's vehicles do not use stays listed as it stands.
        const kept = await page().evaluate(async () => {
          const { choiceField } = await import('/assets/js/components/controls.js');
          const f = choiceField({ ariaLabel: 'Mode', choices: [{ value: 'AWD_ON', label: 'Always on' }], value: 'AWD_CUSTOM' });
          return { options: [...f.select.options].map((o) => [o.value, o.textContent]), chosen: f.select.value };
        });
        expectEqual(kept, { options: [['AWD_ON', 'Always on'], ['AWD_CUSTOM', 'AWD_CUSTOM']], chosen: 'AWD_CUSTOM' }, 'a code outside the set');

        ctx.expectedFailures.add('/api/vehicle/load/no_such_truck');
        await p.goto(`${ctx.base}#/vehicles/no_such_truck`);
        const box = editor().locator('.error-box');
        await box.filter({ hasText: 'no_such_truck could not be opened' }).waitFor();
        await box.getByText('Vehicle not found in pak', { exact: true }).waitFor();
        await shot('vehicles-not-found-1200x800.png');
      },
    },
    {
      name: 'vehicles: at 960×640 the list and every tab of a vehicle fit the window; tables scroll inside their frame',
      async run() {
        const p = page();
        expect(state.vid, 'no vehicle was opened by the checks before');
        await p.setViewportSize({ width: 960, height: 640 });
        try {
          await openList();
          await listCard().locator('.veh-tile').first().waitFor();
          let o = await horizontalOverflow();
          expect(o.document <= 0 && o.main <= 0, `the list overflows sideways by ${JSON.stringify(o)}`);
          await shot('vehicles-list-960x640.png');
          await p.goto(`${ctx.base}#/vehicles/${state.vid}`);
          await input('main', TORQUE).waitFor();
          const labels = await editor().getByRole('tab').allTextContents();
          for (const label of labels) {
            await tab(label).click();
            o = await horizontalOverflow();
            expect(o.document <= 0 && o.main <= 0, `${label} overflows sideways by ${JSON.stringify(o)}`);
          }
          await tab('Wheels').click();
          await p.evaluate(() => document.querySelectorAll('.toast').forEach((t) => t.remove()));
          await shot('vehicles-wheels-960x640.png');
        } finally {
          await p.setViewportSize({ width: 1200, height: 800 });
        }
      },
    },
  ];
}
