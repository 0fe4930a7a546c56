// Browser checks of vehicle resets, the Backups view and the tire picker on the
// demo installation, after the vehicle checks have scanned it: a changed
// vehicle reset to its defaults, its prereset entry restored from Backups, the
// game pak copied and put back, a tire model chosen in the picker and saved,
// and the factory reset's refusal and summary. What the screen must show is
// read from the service's answers and the files it wrote.

import fs from 'node:fs';
import path from 'node:path';

const TORQUE = 'properties.prop_truck_rb.engine.params.torque';
const NAME_TPL = 'properties.geom.nameTpl';
const BACKUPS = '#/vehicles/%3Abackups';
// Numbers as every screen shows them.
const shown = (n) => n.toLocaleString('en-US', { maximumFractionDigits: 20 });

export function vehicleBackupsChecks({ ctx, expect, expectEqual, runNodeTests, shot }) {
  const state = { vid: null, wheel: null, torque: null, changed: null };
  const page = () => ctx.page;
  const api = async (route, init) => {
    const response = await fetch(`${ctx.base}${route.replace(/^\//, '')}`, init);
    return { status: response.status, body: await response.json() };
  };
  const post = (route, body) => api(route, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
  const editor = () => page().locator('#veh-editor');
  const torqueInput = () => editor().locator(`input[data-scope="main"][name="${TORQUE}"]`);
  const load = async (vid) => (await api(`/api/vehicle/load/${vid}`)).body;
  const openVehicle = async (vid) => {
    await page().goto('about:blank');
    await page().goto(`${ctx.base}#/vehicles/${vid}`);
    await torqueInput().waitFor();
  };
  const openBackups = async () => {
    await page().goto('about:blank');
    await page().goto(`${ctx.base}${BACKUPS}`);
    await page().locator('#vbk-entry-card .vbk-list, #vbk-entry-card .empty-state').first().waitFor();
  };
  const confirm = async (title, button) => {
    const dialog = page().getByRole('dialog', { name: title });
    await dialog.getByRole('button', { name: button, exact: true }).click();
    await dialog.waitFor({ state: 'detached' });
  };

  return [
    {
      name: 'vehicle backups: node unit tests of the backups, reset preview and tire picker rules',
      needsBrowser: false,
      run: () => runNodeTests('vehicle_backups_model.test.mjs'),
    },
    {
      name: 'vehicle backups: a changed vehicle is reset after a confirmation that lists the change, and its prereset entry restores the change',
      async run() {
        const list = (await api('/api/vehicle/list')).body.vehicles ?? [];
        expect(list.length > 0, 'the vehicle checks scanned the demo');
        // The last vehicle with a torque, a default for it and a wheel model: the
        // vehicle checks edited an early one.
        for (const v of [...list].reverse()) {
          const a = await load(v.id);
          const wheel = Object.entries(a.configExportWheels ?? {}).find(([, flat]) => typeof flat[NAME_TPL] === 'string');
          const def = a.defaults?.engine?.[TORQUE];
          if (typeof a.engine?.torque === 'number' && typeof def === 'number' && wheel) {
            Object.assign(state, { vid: v.id, name: v.name || v.id, wheel: wheel[0], torque: def, model: wheel[1][NAME_TPL] });
            break;
          }
        }
        expect(state.vid, 'a demo vehicle with a torque default and a wheel model');
        const { vid, name } = state;
        state.changed = state.torque + 111;
        expectEqual((await post(`/api/vehicle/save/${vid}`, { changes: { [TORQUE]: state.changed }, do_backup: false })).status, 200, 'status of the save that changes torque');

        await openVehicle(vid);
        expectEqual(await torqueInput().inputValue(), shown(state.changed), 'torque before the reset');
        await editor().getByRole('button', { name: 'Reset to defaults', exact: true }).click();
        const dialog = page().getByRole('dialog', { name: `Reset ${name} to its defaults?` });
        const row = dialog.locator('tbody tr').filter({ hasText: 'Torque' }).first();
        expectEqual((await row.locator('td').allTextContents()), [shown(state.changed), shown(state.torque)], 'torque row of the reset preview');
        await shot('vehicles-reset-confirm-1200x800.png');
        await confirm(`Reset ${name} to its defaults?`, 'Reset to defaults');
        await editor().locator('.notice').filter({ hasText: new RegExp(`^${name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')} is back to its defaults \\(\\d+ files? written\\)\\.$`) }).waitFor();
        await page().waitForFunction((t) => document.querySelector(`#veh-editor input[name="${t.path}"]`)?.value === t.value, { path: TORQUE, value: shown(state.torque) });
        expectEqual((await load(vid)).engine.torque, state.torque, 'torque the service reads after the reset');

        // The prereset entry in Backups, with the torque in its change log.
        await openBackups();
        await page().locator('#vbk-entry-card .chip[data-kind="prereset"]').click();
        const entry = page().locator(`#vbk-entry-card li.vbk-entry[data-kind="prereset"][data-vehicle="${vid}"]`).first();
        await entry.waitFor();
        expectEqual(await page().locator('#vbk-entry-card li.vbk-entry:not([data-kind="prereset"])').count(), 0, 'the chip shows prereset entries only');
        await entry.locator('summary').click();
        const logRow = entry.locator(`tr[data-path="${TORQUE}"]`);
        expectEqual((await logRow.locator('td').allTextContents()).slice(1), [shown(state.changed), `→ ${shown(state.torque)}`], 'torque in the change log');
        await shot('vehicles-backups-1200x800.png');
        await entry.getByRole('button', { name: /^Restore / }).click();
        await confirm(`Restore ${vid} from this backup?`, 'Restore');
        await page().locator('#vbk-entry-message .notice').filter({ hasText: `${vid} restored from` }).waitFor();
        expectEqual((await load(vid)).engine.torque, state.changed, 'torque after restoring the prereset entry');
        const listed = (await api('/api/vehicle/list_backups')).body.backups;
        expect(listed.some((b) => b.vehicle === vid && b.kind === 'prerestore'), 'the restore wrote a prerestore entry');
        await openVehicle(vid);
        expectEqual(await torqueInput().inputValue(), shown(state.changed), 'torque shown after the restore');
      },
    },
    {
      name: 'vehicle backups: the game pak is copied with its size and path shown, then put back over a changed pak',
      async run() {
        expect(state.vid, 'no vehicle was chosen by the check before');
        await openBackups();
        const card = page().locator('#vbk-pak-card');
        const button = card.getByRole('button', { name: 'Back up game pak now' });
        await button.click();
        const message = page().locator('#vbk-pak-message .notice-success');
        await message.waitFor({ timeout: 30_000 });
        const backupDir = (await api('/api/app_paths')).body.vehicle_backup_dir;
        const copies = fs.readdirSync(backupDir).filter((n) => /^default_other_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.pak$/.test(n));
        expectEqual(copies.length, 1, `pak copies in ${backupDir}`);
        const copy = path.join(backupDir, copies[0]);
        expect((await message.textContent()).includes(copy), `the message names ${copy}`);
        expect(Buffer.compare(fs.readFileSync(copy), fs.readFileSync(ctx.demo.pak)) === 0, 'the copy holds the pak');
        const item = card.locator(`li.vbk-pak[data-name="${copies[0]}"]`);
        await item.waitFor();

        expectEqual((await post(`/api/vehicle/save/${state.vid}`, { changes: { [TORQUE]: state.changed + 1 }, do_backup: false })).status, 200, 'status of a save after the copy');
        await item.getByRole('button', { name: /^Restore / }).click();
        await confirm('Put this copy back as the game pak?', 'Restore game pak');
        await page().locator('#vbk-pak-message .notice').filter({ hasText: `restored from ${copies[0]}` }).waitFor({ timeout: 30_000 });
        expect(Buffer.compare(fs.readFileSync(copy), fs.readFileSync(ctx.demo.pak)) === 0, 'the pak is the copy again');
        expectEqual((await load(state.vid)).engine.torque, state.changed, 'torque read from the restored pak');

        await item.getByRole('button', { name: /^Delete / }).click();
        await confirm('Delete this copy of the game pak?', 'Delete');
        await item.waitFor({ state: 'detached' });
        expect(!fs.existsSync(copy), 'the copy was deleted');
      },
    },
    {
      name: 'vehicle backups: the tire picker shows the pictures and wheel models, and a chosen model is saved into the wheel',
      async run() {
        expect(state.vid, 'no vehicle was chosen by the checks before');
        const { vid, wheel } = state;
        await openVehicle(vid);
        await editor().getByRole('tab', { name: 'Wheels' }).click();
        await editor().getByRole('button', { name: `Choose a tire for wheel ${wheel}` }).click();
        const dialog = page().getByRole('dialog', { name: `Tire for wheel ${wheel} of ${vid}` });
        await dialog.locator('.veh-tire-grid img').first().waitFor();
        expectEqual(await dialog.locator('.veh-tire-grid img').count(), 40, 'tire pictures');
        await page().waitForFunction(() => [...document.querySelectorAll('.veh-tire-grid img')].every((i) => i.complete && i.naturalWidth > 0));
        const models = (await api('/api/wheel_models')).body;
        expectEqual(await dialog.locator('.veh-tire-models tbody tr').count(), models.length, 'wheel model rows');
        const other = models.find((m) => m.name !== state.model);
        expect(other, 'a second wheel model');
        await shot('vehicles-tire-picker-1200x800.png', dialog);
        await dialog.locator(`.veh-tire-models tr[data-model="${other.name}"]`).getByRole('button', { name: `Use ${other.name}` }).click();
        await dialog.waitFor({ state: 'detached' });
        const field = editor().locator(`.veh-tire-field[data-wheel="${wheel}"]`);
        expectEqual((await field.locator('.veh-wheel-model').textContent()), other.name, 'model shown after the choice');
        const bar = editor().locator('.save-bar');
        await bar.getByText('1 value changed', { exact: true }).waitFor();
        const requested = page().waitForRequest((r) => r.url().endsWith(`/api/vehicle/save/${vid}`));
        await bar.getByRole('button', { name: 'Save changes', exact: true }).click();
        expectEqual((await requested).postDataJSON().wheelChanges, { [wheel]: { [NAME_TPL]: other.name } }, 'wheel changes of the save');
        await bar.getByText('No unsaved changes', { exact: true }).waitFor();
        expectEqual((await load(vid)).configExportWheels[wheel][NAME_TPL], other.name, 'model the service reads back');
      },
    },
    {
      name: 'vehicle backups: the factory reset asks first, shows the refusal of a demo without factory values, and a summary naming failed vehicles',
      async run() {
        const p = page();
        const openList = async () => {
          await p.goto('about:blank');
          await p.goto(`${ctx.base}#/vehicles`);
          await p.locator('#veh-list-card .veh-tile').first().waitFor();
        };
        await openList();
        await p.getByRole('button', { name: 'Factory reset all vehicles' }).click();
        // Cancelling the question starts nothing.
        const question = p.getByRole('dialog', { name: 'Reset every vehicle to its factory values?' });
        await question.getByRole('button', { name: 'Cancel', exact: true }).click();
        expectEqual(await p.locator('#veh-operation .progress').count(), 0, 'no operation after Cancel');
        await p.getByRole('button', { name: 'Factory reset all vehicles' }).click();
        await confirm('Reset every vehicle to its factory values?', 'Reset all vehicles');
        const panel = p.locator('#veh-operation .progress');
        await p.locator('#veh-operation .progress[data-state="error"]').waitFor();
        expectEqual((await panel.locator('.progress-status').textContent()).trim(), 'No factory defaults found. Run Scan PAK first to create them.', 'refusal on the demo');

        // A run in which one vehicle fails, as the service streams it.
        const events = [
          { type: 'start', total: 3 },
          { type: 'progress', current: 1, total: 3, vid: 'alpha', ok: true },
          { type: 'progress', current: 2, total: 3, vid: 'ghost_truck', ok: false },
          { type: 'progress', current: 3, total: 3, vid: 'omega', ok: true },
          { type: 'done', total: 3, reset: 2, failed: 1, failures: ['ghost_truck'] },
        ];
        await p.route('**/api/vehicle/reset_all_factory', (route) => route.fulfill({
          status: 200,
          headers: { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-cache' },
          body: events.map((e) => `data: ${JSON.stringify(e)}\n\n`).join(''),
        }));
        try {
          await openList();
          await p.getByRole('button', { name: 'Factory reset all vehicles' }).click();
          await confirm('Reset every vehicle to its factory values?', 'Reset all vehicles');
          await p.locator('#veh-operation .progress[data-state="done"]').waitFor();
          expectEqual((await panel.locator('.progress-status').textContent()).trim(), '2 of 3 vehicles reset · 1 failed', 'factory reset summary');
          const failures = p.locator('#veh-operation .veh-failure-list');
          await failures.getByText('1 vehicle was not reset').click();
          await failures.getByText('ghost_truck', { exact: true }).waitFor();
          await shot('vehicles-factory-reset-1200x800.png');
        } finally {
          await p.unroute('**/api/vehicle/reset_all_factory');
        }
      },
    },
  ];
}
