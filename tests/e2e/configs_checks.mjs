// Browser checks of Configs & snapshots against the real program on the demo
// installation (run.mjs starts it with --demo; the vehicle checks before have
// scanned it): a changed vehicle exported from its page, every vehicle reset,
// the file read in, previewed with the changed rows and applied, and the
// vehicle showing its values again; a snapshot saved with a note, every
// vehicle reset, the snapshot applied from the list; the autosave on the
// overview and "Re-apply my edits". What the screens must show is read from
// the service's own answers and from the files it wrote.

import fs from 'node:fs';

const TORQUE = 'properties.prop_truck_rb.engine.params.torque';
const RADIUS = 'properties.prop_truck_wheel.radius';
// Numbers as every screen shows them.
const shown = (n) => n.toLocaleString('en-US', { maximumFractionDigits: 20 });

// The harness of run.mjs: {ctx, expect, expectEqual, openArea, runNodeTests, horizontalOverflow, shot}.
export function configsChecks({ ctx, expect, expectEqual, runNodeTests, horizontalOverflow, shot }) {
  const state = { vid: null, name: null, torque: null, radius: null, wheel: null, defaults: null, file: null };
  const page = () => ctx.page;
  const api = async (route, init) => {
    const response = await fetch(`${ctx.base}${route.replace(/^\//, '')}`, init);
    return { status: response.status, body: await response.json() };
  };
  const post = (route, body) => api(route, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
  const values = async (vid) => {
    const answer = (await api(`/api/vehicle/load/${vid}`)).body;
    return { torque: answer.engine?.torque, radius: answer.configExportWheels?.[state.wheel]?.[RADIUS] };
  };
  const openConfigs = async () => {
    await page().goto('about:blank');
    await page().goto(`${ctx.base}#/configs`);
    await page().locator('#cfg-autosave-card .autosave[data-state]:not([data-state="loading"])').waitFor();
  };
  const dialog = (name) => page().getByRole('dialog', { name });
  // Resets every vehicle through the snapshots card and waits for the panel.
  const resetAll = async () => {
    await page().locator('#snap-card').getByRole('button', { name: 'Reset every vehicle to defaults' }).click();
    await dialog('Reset every vehicle to its defaults?').getByRole('button', { name: 'Reset every vehicle' }).click();
    const panel = page().locator('#snap-operation .progress');
    await page().waitForFunction(() => ['done', 'error'].includes(document.querySelector('#snap-operation .progress')?.dataset.state), null, { timeout: 30_000 });
    expectEqual((await panel.locator('.progress-status').textContent()).trim().replace(/\d+/, 'N'), 'Editor reset to defaults: N vehicle(s) updated.', 'reset result');
  };

  return [
    {
      name: 'configs: node unit tests of the screen’s data rules',
      needsBrowser: false,
      run: () => runNodeTests('configs_model.test.mjs'),
    },
    {
      name: 'configs: a changed vehicle is exported from its page, reset, read in, previewed with the changed rows and applied; its page shows the values again',
      async run() {
        const p = page();
        const list = (await api('/api/vehicle/list')).body.vehicles;
        expect(list.length > 0, 'the vehicle checks scanned the demo');
        for (const v of list) {
          const answer = (await api(`/api/vehicle/load/${v.id}`)).body;
          const wheel = Object.entries(answer.configExportWheels ?? {}).find(([, flat]) => typeof flat[RADIUS] === 'number');
          if (typeof answer.engine?.torque === 'number' && wheel) {
            Object.assign(state, { vid: v.id, name: v.name, wheel: wheel[0] });
            break;
          }
        }
        expect(state.vid, 'a demo vehicle with a torque and a wheel radius');
        // The defaults, as a reset of every vehicle leaves them (the vehicle
        // checks may have edited this one).
        expectEqual((await post('/api/editor-snapshot/apply', { reset_to_defaults: true })).status, 200, 'status of the first reset');
        state.defaults = await values(state.vid);
        state.torque = state.defaults.torque + 777;
        state.radius = Number((state.defaults.radius + 0.125).toFixed(3));
        const saved = await post(`/api/vehicle/save/${state.vid}`, { changes: { [TORQUE]: state.torque }, wheelChanges: { [state.wheel]: { [RADIUS]: state.radius } } });
        expectEqual(saved.status, 200, 'status of the save');

        // Export from the vehicle's page, with a note.
        await p.goto('about:blank');
        await p.goto(`${ctx.base}#/vehicles/${state.vid}`);
        const editor = p.locator('#veh-editor');
        await editor.locator(`input[data-scope="main"][name="${TORQUE}"]`).waitFor();
        await editor.getByRole('button', { name: 'Export configuration…' }).click();
        const exportDialog = dialog('Export configuration');
        await exportDialog.getByRole('textbox', { name: 'Note (optional)' }).fill('e2e round trip');
        await shot('configs-export-dialog-1200x800.png');
        const exported = p.waitForResponse((r) => r.url().endsWith('/api/config/export'));
        await exportDialog.getByRole('button', { name: 'Export', exact: true }).click();
        const answer = await (await exported).json();
        await p.locator('.toast').filter({ hasText: `Configuration saved as ${answer.filename}` }).waitFor();
        state.file = answer.path;
        const written = JSON.parse(fs.readFileSync(state.file, 'utf8'));
        expectEqual([written.vehicle_id, written.author_note, written.changes[TORQUE], written.wheelChanges[state.wheel][RADIUS]],
          [state.vid, 'e2e round trip', state.torque, state.radius], 'exported file');

        // The list shows it; then every vehicle goes back to its defaults.
        await openConfigs();
        const row = p.locator(`#cfg-list-card tr[data-filename="${answer.filename}"]`);
        await row.waitFor();
        expectEqual((await row.locator('td').nth(0).textContent()).trim(), 'e2e round trip', 'note in the list');
        await shot('configs-list-1200x800.png');
        await resetAll();
        expectEqual(await values(state.vid), state.defaults, 'values after the reset');

        // Read in by path (no window bridge here), previewed, applied.
        await p.locator('#cfg-list-card').getByRole('button', { name: 'Import configuration…' }).click();
        const importDialog = dialog('Import a configuration');
        await importDialog.getByRole('textbox', { name: 'File path' }).fill(state.file);
        await importDialog.getByRole('button', { name: 'Open', exact: true }).click();
        const preview = p.locator('#cfg-preview');
        await preview.locator('.cfg-preview-table').waitFor();
        expectEqual(await preview.getByRole('button', { name: 'Only changes' }).getAttribute('aria-pressed'), 'true', 'only changes by default');
        const changed = await preview.locator('tr.cfg-row').evaluateAll((rows) => rows.map((r) => [r.dataset.wheel, r.dataset.path, r.dataset.change]));
        expect(changed.length >= 2 && changed.every(([, , c]) => c === 'true'), `only changing rows shown: ${JSON.stringify(changed)}`);
        expect(changed.some(([w, pth]) => w === '' && pth === TORQUE), 'the torque row is marked');
        expect(changed.some(([w, pth]) => w === state.wheel && pth === RADIUS), 'the wheel radius row is marked under its wheel');
        const torqueRow = preview.locator(`tr.cfg-row[data-path="${TORQUE}"]`);
        expectEqual(await torqueRow.locator('td').nth(0).textContent(), shown(state.defaults.torque), 'current torque');
        expectEqual(await torqueRow.locator('td').nth(1).textContent(), shown(state.torque), 'configuration torque');
        await preview.getByText('The current values are kept in a vehicle backup before anything is written.').waitFor();
        await shot('configs-preview-1200x800.png');
        await preview.getByRole('button', { name: 'All values' }).click();
        expect((await preview.locator('tr.cfg-row[data-change="false"]').count()) > 0, 'all values shows unchanged rows');

        const applied = p.waitForResponse((r) => r.url().endsWith('/api/config/apply'));
        await preview.getByRole('button', { name: `Apply to ${state.name}` }).click();
        const message = (await (await applied).json()).message;
        expect(new RegExp(`^Config applied to ${state.vid} \\(\\d+ files\\)$`).test(message), `apply message ${message}`);
        await preview.locator('.cfg-preview-result').getByText(message).waitFor();
        expectEqual(await values(state.vid), { torque: state.torque, radius: state.radius }, 'values after the apply');
        const backups = fs.readdirSync((await api('/api/app_paths')).body.vehicle_backup_dir);
        expect(backups.some((n) => new RegExp(`^${state.vid}_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d_config_apply$`).test(n)), 'a config_apply backup entry');

        // The vehicle's page reads them from the game pak.
        await p.goto('about:blank');
        await p.goto(`${ctx.base}#/vehicles/${state.vid}`);
        const torque = editor.locator(`input[data-scope="main"][name="${TORQUE}"]`);
        await torque.waitFor();
        expectEqual(await torque.inputValue(), shown(state.torque), 'torque on the vehicle page');
        await editor.getByRole('tab', { name: 'Wheels' }).click();
        expectEqual(await editor.locator(`input[data-wheel="${state.wheel}"][name="${RADIUS}"]`).inputValue(), shown(state.radius), 'radius on the vehicle page');
      },
    },
    {
      name: 'configs: a snapshot is saved with a note, every vehicle reset and the snapshot applied from the list; the overview re-applies the autosave',
      async run() {
        const p = page();
        expect(state.vid, 'the check before did not apply its configuration');
        await openConfigs();
        const snapCard = p.locator('#snap-card');
        await snapCard.getByRole('textbox', { name: 'Note (optional)' }).fill('before the update');
        const savedAnswer = p.waitForResponse((r) => r.url().endsWith('/api/editor-snapshot/save'));
        await snapCard.getByRole('button', { name: 'Save snapshot' }).click();
        const saved = await (await savedAnswer).json();
        expect(saved.vehicle_count >= 1 && saved.total_changes >= 2, `snapshot counts ${JSON.stringify(saved)}`);
        const vehicles = saved.vehicle_count === 1 ? '1 vehicle' : `${saved.vehicle_count} vehicles`;
        await snapCard.locator('.snap-save-result').getByText(`Snapshot saved: ${vehicles}, ${saved.total_changes} changes`).waitFor();
        const row = snapCard.locator(`tr.snap-row[data-filename="${saved.filename}"]`);
        await row.waitFor();
        expectEqual((await row.locator('td').allTextContents()).slice(0, 3), ['before the update', String(saved.vehicle_count), String(saved.total_changes)], 'snapshot row');
        await snapCard.locator('tr.snap-row[data-filename="_autosave.json"]').getByText('Autosave', { exact: true }).waitFor();

        await resetAll();
        expectEqual(await values(state.vid), state.defaults, 'values after the second reset');
        await row.getByRole('button', { name: 'Apply' }).click();
        await dialog('Apply this snapshot?').getByRole('button', { name: 'Apply snapshot' }).click();
        await p.waitForFunction(() => ['done', 'error'].includes(document.querySelector('#snap-operation .progress')?.dataset.state), null, { timeout: 30_000 });
        expectEqual((await p.locator('#snap-operation .progress-status').textContent()).trim(), `Editor snapshot applied: ${saved.vehicle_count} vehicle(s) updated.`, 'apply result');
        expectEqual(await values(state.vid), { torque: state.torque, radius: state.radius }, 'values after the snapshot apply');
        await shot('configs-snapshots-1200x800.png', null, { fullPage: true });

        // The autosave after the apply holds the same edits; the overview
        // brings them back after another reset.
        await p.waitForFunction(async () => (await (await fetch('/api/editor-snapshot/autosave-status')).json()).exists, null, { timeout: 10_000 });
        await resetAll();
        const status = (await api('/api/editor-snapshot/autosave-status')).body;
        expectEqual([status.vehicle_count, status.total_changes], [saved.vehicle_count, saved.total_changes], 'autosave counts');
        await p.goto('about:blank');
        await p.goto(`${ctx.base}#/home`);
        const home = p.locator('#home-autosave-card');
        const when = status.created.replace('T', ' ');
        await home.getByText(`Last autosave: ${when}, ${vehicles}, ${status.total_changes} changes`).waitFor();
        await shot('configs-home-autosave-1200x800.png', null, { fullPage: true });
        await home.getByRole('button', { name: 'Re-apply my edits' }).click();
        await dialog('Re-apply your edits?').getByRole('button', { name: 'Re-apply my edits' }).click();
        await home.locator('.progress[data-state="done"]').waitFor({ timeout: 30_000 });
        expectEqual(await values(state.vid), { torque: state.torque, radius: state.radius }, 'values after re-applying the autosave');
      },
    },
    {
      name: 'configs: at 960×640 the screen and a preview fit the window; tables scroll inside their frame',
      async run() {
        const p = page();
        expect(state.file, 'no configuration was exported by the checks before');
        await p.setViewportSize({ width: 960, height: 640 });
        try {
          await p.goto('about:blank');
          await p.goto(`${ctx.base}#/configs/preview/${encodeURIComponent(state.file)}/${encodeURIComponent(state.vid)}`);
          await p.locator('#cfg-preview .cfg-preview-rows').waitFor();
          await p.locator('#cfg-preview').getByRole('button', { name: 'All values' }).click();
          await p.locator('#cfg-preview .cfg-preview-table').waitFor();
          const o = await horizontalOverflow();
          expect(o.document <= 0 && o.main <= 0, `the screen overflows sideways by ${JSON.stringify(o)}`);
          await p.evaluate(() => document.querySelectorAll('.toast').forEach((t) => t.remove()));
          await shot('configs-preview-960x640.png');
        } finally {
          await p.setViewportSize({ width: 1200, height: 800 });
        }
      },
    },
  ];
}
