// Browser checks of the Saves screen against the real program on the demo
// installation (run.mjs starts it with --demo): the save folder found on its own,
// choosing a folder, opening a slot, editing and saving it with a backup, the
// change log, restoring the backup and clearing the fog of one map. What the
// screen must show is read from the slot's files and the service's view of them.

import fs from 'node:fs';
import path from 'node:path';

import { decodeSsf1Raw, readCompleteSave } from './save_files.mjs';

const grouped = (n) => n.toLocaleString('en-US');
const AUTO_BACKUP = /^SLOT_1_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_auto$/;

// The harness of run.mjs: {ctx, expect, expectEqual, openArea, runNodeTests, horizontalOverflow, shot}.
export function savesChecks({ ctx, expect, expectEqual, openArea, runNodeTests, horizontalOverflow, shot: harnessShot }) {
  // before: SLOT_1's document as the demo made it; view: the service's view of it.
  const state = { before: null, view: null, backupName: null, entries: 0 };
  const page = () => ctx.page;
  const shot = (file, locator) => harnessShot(file, locator, { fullPage: !locator });
  const editor = () => page().locator('#saves-editor');
  const field = (name) => editor().locator(`input[name="${name}"]`);
  const tab = (label) => editor().getByRole('tab', { name: label });
  const changeRows = (scope) =>
    scope.locator('.changelog-table tbody tr').evaluateAll((rows) =>
      rows.map((r) => [...r.querySelectorAll('td')].filter((td) => !td.classList.contains('changelog-arrow')).map((td) => td.textContent.trim())));
  const waitLoaded = async (slot) => {
    await editor().locator('#saves-editor-title').filter({ hasText: slot }).waitFor();
    await field('companyName').waitFor();
  };
  const slot1 = () => path.join(ctx.demo.saveDir, 'SLOT_1');

  return [
    {
      name: 'saves: node unit tests of the screen’s data rules',
      needsBrowser: false,
      run: () => runNodeTests('saves_model.test.mjs'),
    },
    {
      name: 'saves: the demo’s save folder is found, a typed folder is refused or used, and a damaged slot shows the service’s error',
      async run() {
        const root = ctx.demo.saveDir;
        state.before = readCompleteSave(slot1()).SslValue;
        state.view = await (await fetch(`${ctx.base}api/load/SLOT_1`)).json();
        fs.mkdirSync(path.join(root, 'SLOT_9'));
        fs.writeFileSync(path.join(root, 'SLOT_9', 'CompleteSave'), 'XXXX not a save file');
        ctx.expectedFailures.add('/api/set_dir');
        ctx.expectedFailures.add('/api/load/SLOT_9');

        await page().setViewportSize({ width: 1200, height: 800 });
        await openArea('Saves');
        const card = page().locator('#saves-folder-card');
        await card.locator('.saves-folder-path').filter({ hasText: root }).waitFor();
        const listed = () => card.locator('.saves-slot').evaluateAll((buttons) => buttons.map((b) => b.dataset.slot));
        expectEqual(await listed(), ['SLOT_1', 'SLOT_2', 'SLOT_9'], 'slots of the demo’s save folder');
        // Each slot's button says whose save it is, what it holds and when it was played.
        const tile = card.locator('.saves-slot[data-slot="SLOT_1"]');
        await tile.locator('.saves-slot-company').filter({ hasText: state.before.companyName }).waitFor();
        await tile.getByText(`$${grouped(state.before.money)}`).waitFor();
        await tile.getByText(/^Played \d{4}-\d\d-\d\d \d\d:\d\d$/).waitFor();
        await card.locator('.saves-slot[data-slot="SLOT_9"]').getByText('The save cannot be read', { exact: true }).waitFor();
        expectEqual(await card.locator('.saves-slot-open').count(), 0, 'no slot marked open yet');
        const input = card.locator('input[name="save_dir"]');
        await input.fill(path.join(ctx.tmp, 'no such folder'));
        await card.getByRole('button', { name: 'Use folder' }).click();
        await card.locator('.error-box').filter({ hasText: 'This folder cannot be used' }).waitFor();
        expectEqual(await input.getAttribute('aria-invalid'), 'true', 'folder input marked invalid');

        await input.fill(root);
        await input.press('Enter');
        await card.locator('.error-box').waitFor({ state: 'detached' });
        await card.locator('.saves-folder-path').filter({ hasText: root }).waitFor();
        expectEqual(await input.getAttribute('aria-invalid'), null, 'folder input no longer marked invalid');
        expectEqual(await listed(), ['SLOT_1', 'SLOT_2', 'SLOT_9'], 'slots listed');

        await card.getByRole('button', { name: /SLOT_9/ }).click();
        const box = editor().locator('.error-box');
        await box.filter({ hasText: 'SLOT_9 could not be opened' }).waitFor();
        await box.getByText('Not a valid Haulvane save file (missing SSF1 magic).', { exact: true }).waitFor();
        await box.locator('summary', { hasText: 'Details' }).click();
        expect((await box.locator('pre').textContent()).trim().length > 0, 'the trace is shown under Details');
        expectEqual(await page().locator('#saves-reset-card').isVisible(), false, 'world resets hidden for a slot that did not open');
        // A slot is open: the folder card folds to one row, the open slot a mark.
        await card.locator('.saves-folder-folded').waitFor();
        expectEqual(await card.locator('.saves-folder-full').isVisible(), false, 'the folder form folded away');
        const chip = card.locator('.saves-slot-chip[data-slot="SLOT_9"]');
        expectEqual([await chip.getAttribute('aria-pressed'), await chip.evaluate((el) => el.classList.contains('is-open'))], ['true', true], 'open slot chip');
        await shot('saves-folder-1200x800.png');
      },
    },
    {
      name: 'saves: a slot shows its trucks, is edited, guarded and saved with a backup, and the saved values come back',
      async run() {
        const p = page();
        await p.locator('#saves-folder-card').getByRole('button', { name: /SLOT_1/ }).click();
        await waitLoaded('SLOT_1');
        const before = state.before;
        expectEqual(await field('companyName').inputValue(), before.companyName, 'company name');
        expectEqual(await field('money').inputValue(), grouped(before.money), 'money');
        expectEqual(await field('xp').inputValue(), grouped(before.xp), 'xp');

        // The trucks: a copy count with its deployments, the marks, the filters.
        const trucks = state.view.trucks;
        const picked = trucks.find((t) => t.deployed >= 2 && t.count >= t.deployed) ?? trucks.find((t) => t.deployed >= 1 && t.count >= 2);
        const extra = trucks.find((t) => t.isExtra && t.count > 0);
        const locked = trucks.find((t) => t.locked);
        expect(picked && extra && locked, 'the demo’s late game has deployed copies, an owned extra-content truck and a locked one');
        await tab('Trucks').click();
        const rows = editor().locator('.saves-trucks-table tbody tr[data-truck]');
        const row = (id) => editor().locator(`.saves-trucks-table tr[data-truck="${id}"]`);
        const truck = row(picked.id);
        expectEqual(await truck.locator('input').inputValue(), String(picked.count), `owned copies of ${picked.id}`);
        expectEqual((await truck.locator('.saves-deployed').textContent()).trim(), `${picked.deployed}${picked.deployedMaps.join(', ')}`, `deployed copies of ${picked.id}`);
        await row(extra.id).getByText('Extra content', { exact: true }).waitFor();
        await row(locked.id).getByText('Locked', { exact: true }).waitFor();
        expectEqual(await row('n_and_s_700s_tower_crane').count(), 0, 'blocked truck listed');
        const total = await rows.count();
        expectEqual(total, trucks.length, 'trucks listed');
        const names = (await (await fetch(`${ctx.base}api/vehicle/names`)).json()).names;
        await editor().getByRole('searchbox', { name: 'Search trucks' }).fill(names[picked.id] ?? picked.name);
        await p.waitForFunction((id) => {
          const shown = [...document.querySelectorAll('.saves-trucks-table tbody tr[data-truck]:not([hidden])')];
          return shown.length >= 1 && shown.length < 5 && shown.some((r) => r.dataset.truck === id);
        }, picked.id);
        await editor().getByRole('searchbox', { name: 'Search trucks' }).fill('');
        await editor().getByRole('combobox', { name: 'Show' }).selectOption('owned');
        const owned = await editor().locator('.saves-trucks-table tbody tr[data-truck]:not([hidden])').evaluateAll((r) => r.map((x) => x.dataset.truck));
        expectEqual(owned.sort(), trucks.filter((t) => t.count > 0).map((t) => t.id).sort(), 'owned trucks');
        expect(total > owned.length, 'the whole catalogue is listed');
        // The vehicle list's name where the manifest knows the truck; the change log keeps the save's own.
        const shownName = (await truck.locator('.saves-truck-title').textContent()).trim();
        expectEqual(shownName, names[picked.id] ?? picked.name, `name shown for ${picked.id}`);
        const named = trucks.find((t) => names[t.id] && names[t.id] !== t.name);
        expect(named, 'a demo truck whose manifest name differs from the save’s');
        await row(named.id).locator('.saves-truck-title').getByText(names[named.id], { exact: true }).waitFor();

        // An owned count the game cannot take: the reason beside it, no promise of what saving does.
        await editor().getByRole('combobox', { name: 'Show' }).selectOption('all');
        const lockedRow = row(locked.id);
        await lockedRow.locator('input').fill('500');
        await lockedRow.locator('.field-error').filter({ hasText: 'At most 99' }).waitFor();
        expectEqual(await lockedRow.getByText('Unlocks on save').count(), 0, 'no pending lock text for an invalid count');
        await editor().locator('.save-bar').getByText('1 value is not valid').waitFor();
        expectEqual(await editor().getByRole('button', { name: 'Save changes' }).isDisabled(), true, 'Save unavailable');
        await lockedRow.locator('input').fill('2');
        await lockedRow.getByText('Unlocks on save', { exact: true }).waitFor();
        await lockedRow.locator('input').fill(String(locked.count));

        // The edits: fewer copies than are deployed, a company, money and a difficulty option.
        const copies = picked.deployed - 1 || 1;
        await truck.locator('input').fill(String(copies));
        await truck.getByText(`Only ${copies} of ${picked.deployed} deployed copies stay on each map`).waitFor();
        await shot('saves-trucks-1200x800.png', editor());
        await tab('General').click();
        await field('companyName').fill('Southbound Logistics');
        // Numbers typed in any grouping; a decimal comma is no whole number.
        await field('money').fill('1,5');
        await editor().locator('.field').filter({ has: p.locator('input[name="money"]') }).locator('.field-error').filter({ hasText: 'Enter a whole number' }).waitFor();
        await field('money').fill('1.250.000');
        await field('money').blur();
        expectEqual(await field('money').inputValue(), '1,250,000', 'money grouped after leaving the field');
        await tab('Difficulty').click();
        const bridges = editor().getByRole('combobox', { name: 'Bridge Costs' });
        const bridgeLabels = await bridges.locator('option').evaluateAll((o) => o.map((x) => x.textContent.trim()));
        const bridgeFrom = await bridges.evaluate((el) => el.options[el.selectedIndex].textContent.trim());
        const bridgeTo = bridgeLabels.find((label) => label !== bridgeFrom);
        await bridges.selectOption({ label: bridgeTo });
        await editor().locator('.saves-option[data-key="bridges"] .saves-option-desc').getByText(`${bridgeTo} — Bridge construction`, { exact: false }).waitFor();
        await editor().locator('.save-bar').getByText('Unsaved changes', { exact: true }).waitFor();
        expectEqual(await tab('General').evaluate((t) => t.classList.contains('tab-changed')), true, 'General marked as changed');
        expectEqual(await tab('Maps').evaluate((t) => t.classList.contains('tab-changed')), false, 'Maps not marked');
        await shot('saves-difficulty-1200x800.png');

        // Switching slots asks first; keeping the edits keeps them.
        await p.locator('#saves-folder-card').getByRole('button', { name: /SLOT_2/ }).click();
        const dialog = p.getByRole('dialog', { name: 'Leave without saving?' });
        await dialog.waitFor();
        await dialog.getByRole('button', { name: 'Keep editing' }).click();
        await dialog.waitFor({ state: 'detached' });
        expectEqual(await editor().locator('#saves-editor-title').textContent(), 'SLOT_1', 'slot after keeping the edits');
        await p.getByRole('navigation', { name: 'Areas' }).getByRole('link', { name: 'Home', exact: true }).click();
        await dialog.getByRole('button', { name: 'Keep editing' }).click();
        await dialog.waitFor({ state: 'detached' });
        expectEqual(await p.evaluate(() => location.hash), '#/saves/SLOT_1', 'hash after keeping the edits');
        // The browser's Back button and a changed address ask the same.
        await p.goBack();
        await dialog.waitFor();
        await dialog.getByRole('button', { name: 'Keep editing' }).click();
        await dialog.waitFor({ state: 'detached' });
        await p.evaluate(() => { location.hash = '#/vehicles'; });
        await dialog.getByRole('button', { name: 'Keep editing' }).click();
        await dialog.waitFor({ state: 'detached' });
        expectEqual(await p.evaluate(() => location.hash), '#/saves/SLOT_1', 'hash after Back and a typed address');
        await tab('General').click();
        expectEqual(await field('money').inputValue(), '1,250,000', 'money kept');

        // A refused save shows the service's error and keeps every edit.
        ctx.expectedFailures.add('/api/save/SLOT_1');
        await p.route('**/api/save/SLOT_1', (route) => route.fulfill({
          status: 500, contentType: 'application/json', body: JSON.stringify({ error: 'No space left on device', trace: 'writing CompleteSave' }),
        }), { times: 1 });
        await editor().getByRole('button', { name: 'Save changes' }).click();
        const refused = editor().locator('.save-bar .error-box');
        await refused.filter({ hasText: 'SLOT_1 was not saved' }).filter({ hasText: 'No space left on device' }).waitFor();
        expectEqual([await field('money').inputValue(), await field('companyName').inputValue()], ['1,250,000', 'Southbound Logistics'], 'edits after a refused save');
        await editor().locator('.save-bar').getByText('Unsaved changes', { exact: true }).waitFor();
        expectEqual(readCompleteSave(slot1()).SslValue.money, before.money, 'money on disk after a refused save');

        // Save with a backup.
        const backup = editor().getByRole('checkbox', { name: 'Back up before saving' });
        expectEqual(await backup.isChecked(), true, 'backup before saving is on by default');
        const answered = p.waitForResponse((r) => r.url().endsWith('/api/save/SLOT_1'));
        await editor().getByRole('button', { name: 'Save changes' }).click();
        const answer = await (await answered).json();
        const result = editor().locator('.save-result');
        await result.waitFor();
        expectEqual(await refused.count(), 0, 'error box gone after the save');
        // The table shows the program's change log as it came: the four edits and nothing else
        // (the late game's stored null for Quarry Zone Size reads as its default on both sides).
        const log = await changeRows(result);
        const categories = { general: 'General', difficulty: 'Difficulty', trucks: 'Trucks' };
        expectEqual(log, answer.changelog.map((e) => [e.field, e.from, e.to, categories[e.category] ?? e.category]), 'change log table');
        expectEqual(log, [
          ['Company Name', before.companyName, 'Southbound Logistics', 'General'],
          ['Money', `$${grouped(before.money)}`, '$1,250,000', 'General'],
          ['Difficulty: Bridge Costs', bridgeFrom, bridgeTo, 'Difficulty'],
          [`Truck owned: ${picked.name}`, String(picked.count), String(copies), 'Trucks'],
        ], 'change log rows');
        state.entries = log.length;
        state.backupName = (await result.locator('.save-result-backup .mono').textContent()).trim();
        expect(AUTO_BACKUP.test(state.backupName), `backup name ${state.backupName}`);
        const toast = p.locator('.toast-success').filter({ hasText: 'SLOT_1 saved' });
        await toast.waitFor();
        // The notification never lies over the save bar (the bar of the slot loaded again).
        await editor().locator('.save-bar').getByText('No unsaved changes', { exact: true }).waitFor();
        const covered = () => p.evaluate(() => {
          const t = document.querySelector('.toast-success')?.getBoundingClientRect();
          const b = document.querySelector('#saves-editor .save-bar')?.getBoundingClientRect();
          if (!t || !b) return null;
          const apart = t.bottom <= b.top || b.bottom <= t.top || t.right <= b.left || b.right <= t.left;
          return apart ? false : { toast: [t.left, t.top, t.right, t.bottom], bar: [b.left, b.top, b.right, b.bottom] };
        });
        await p.waitForFunction(() => !!document.querySelector('.toast-success') && !!document.querySelector('#saves-editor .save-bar'));
        // Two frames for the notification to take its place.
        await p.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        const overlap = await covered();
        expect(overlap === false, `the notification covers the save bar: ${JSON.stringify(overlap)}`);
        await shot('saves-saved-1200x800.png');

        // Loaded again from the program: the new values, nothing unsaved.
        await editor().locator('.save-bar').getByText('No unsaved changes', { exact: true }).waitFor();
        expectEqual(await field('money').inputValue(), '1,250,000', 'money after the reload');
        expectEqual(await field('companyName').inputValue(), 'Southbound Logistics', 'company after the reload');

        // What was written: the edits and nothing else.
        const saved = readCompleteSave(slot1()).SslValue;
        expectEqual([saved.money, saved.companyName, saved.hardmodeOptions.bridges], [1250000, 'Southbound Logistics', bridgeLabels.indexOf(bridgeTo)], 'saved values');
        expectEqual(saved.storedTrucks[picked.id].length, copies, `saved copies of ${picked.id}`);
        expectEqual(Object.keys(saved.fobsResources), Object.keys(before.fobsResources), 'maps with resources');
        expectEqual(Object.keys(saved.recoveryCoins), Object.keys(before.recoveryCoins), 'maps with recovery coins');
        expectEqual(saved.profileStatistics, before.profileStatistics, 'statistics');
        expectEqual(saved.unlockedLevels, before.unlockedLevels, 'unlocked maps');
        expect(fs.readFileSync(path.join(slot1(), 'CompleteSaveBackup')).equals(fs.readFileSync(path.join(slot1(), 'CompleteSave'))), 'CompleteSaveBackup equals CompleteSave');

        // A fresh page at #/saves/SLOT_1 opens the slot of the remembered folder.
        await p.goto('about:blank');
        await p.goto(`${ctx.base}#/saves/SLOT_1`);
        await waitLoaded('SLOT_1');
        expectEqual(await field('money').inputValue(), '1,250,000', 'money on a fresh page');
      },
    },
    {
      name: 'saves: the auto backup is listed with its change log, and restoring it after confirming brings back the old values',
      async run() {
        const p = page();
        const list = p.locator('#saves-backups-card');
        const item = list.locator(`.saves-backup[data-name="${state.backupName}"]`);
        await item.waitFor();
        expectEqual(await item.getAttribute('data-kind'), 'auto', 'kind of the save backup');
        await item.getByText('Before a save', { exact: true }).waitFor();
        // The summary is of the save as it was before.
        const before = state.before;
        await item.locator('.saves-backup-summary').filter({ hasText: before.companyName }).filter({ hasText: `$${grouped(before.money)}` }).waitFor();
        await item.locator('summary').filter({ hasText: `Change log · ${state.entries} entries` }).click();
        const log = await changeRows(item);
        expect(log.some((r) => JSON.stringify(r) === JSON.stringify(['Money', `$${grouped(before.money)}`, '$1,250,000', 'General'])), `money entry in the stored change log ${JSON.stringify(log)}`);
        await shot('saves-backups.png', list);

        // Cancel first: nothing is restored.
        await item.getByRole('button', { name: `Restore ${state.backupName}` }).click();
        let dialog = p.getByRole('dialog', { name: 'Restore SLOT_1 from this backup?' });
        await dialog.waitFor();
        await shot('saves-restore-dialog-1200x800.png');
        await p.keyboard.press('Escape');
        await dialog.waitFor({ state: 'detached' });
        expectEqual(readCompleteSave(slot1()).SslValue.money, 1250000, 'money after cancelling');

        await item.getByRole('button', { name: `Restore ${state.backupName}` }).click();
        dialog = p.getByRole('dialog', { name: 'Restore SLOT_1 from this backup?' });
        await dialog.getByRole('button', { name: 'Restore' }).click();
        await list.locator('.notice').filter({ hasText: `SLOT_1 was restored from ${state.backupName}` }).waitFor();
        const reloaded = editor().locator('.notice').filter({ hasText: 'has been loaded again' });
        await reloaded.waitFor();
        await field('money').waitFor();
        expectEqual(await field('money').inputValue(), grouped(before.money), 'money after the restore');
        expectEqual(await field('companyName').inputValue(), before.companyName, 'company after the restore');
        expectEqual(readCompleteSave(slot1()).SslValue.money, before.money, 'money on disk after the restore');
        const pre = list.locator('.saves-backup[data-name^="SLOT_1_"][data-name$="_prerestore"]');
        await pre.waitFor();
        expectEqual(await pre.getAttribute('data-kind'), 'manual', 'kind of the pre-restore backup in the answer');
        await pre.getByText('Before a restore', { exact: true }).waitFor();
        // Newest first by the time in the names, whatever the folders' times say.
        const order = await list.locator('.saves-backup').evaluateAll((items) => items.map((i) => i.dataset.name.split('_').slice(2, 4).join('_')));
        expectEqual(order, [...order].sort().reverse(), 'backups newest first');
        // The program's copy was dropped by the restore; the screen loaded the slot again, so saving works.
        await field('xp').fill(String(before.xp + 1));
        // The notice described the slot as loaded; an edit ends that.
        await reloaded.waitFor({ state: 'detached' });
        await editor().getByRole('button', { name: 'Save changes' }).click();
        await editor().locator('.save-result').filter({ hasText: 'SLOT_1 saved' }).waitFor();
        expectEqual(readCompleteSave(slot1()).SslValue.xp, before.xp + 1, 'xp saved after the restore');
      },
    },
    {
      name: 'saves: clearing the fog of one map backs the slot up, zeroes the file past its first 16 bytes and records it',
      async run() {
        const p = page();
        const card = p.locator('#saves-reset-card');
        const fogFile = (map) => path.join(slot1(), `${map}_fog_of_war`);
        // Two maps of the late game with fog files: the second is cleared, the first must stay.
        const [kept, clearedMap] = state.view.maps.filter((m) => m.fogFileExists);
        expect(kept && clearedMap, 'the demo’s late game has fog files on two maps');
        const MAP1 = kept.id;
        const MAP2 = clearedMap.id;
        const MAP2_LABEL = clearedMap.label;
        const original = decodeSsf1Raw(fs.readFileSync(fogFile(MAP2)));
        const untouched = fs.readFileSync(fogFile(MAP1));
        expect(original.subarray(16).some((b) => b !== 0), 'the fog to clear is not empty');

        const marks = (scope) => scope.locator('.saves-file-mark').evaluateAll((m) => m.map((x) => x.textContent));
        const mapRow = () => editor().locator(`.saves-maps-table tr[data-map="${MAP2}"]`);
        await tab('Maps').click();
        expect((await marks(mapRow())).includes('Explored'), 'the map to reset reads as explored');
        const why = card.locator('.saves-reset-why');
        await why.getByText('Choose the maps to reset first.').waitFor();
        await card.getByRole('checkbox', { name: MAP2_LABEL }).check();
        await why.waitFor({ state: 'hidden' });
        await card.getByRole('button', { name: 'Reset fog of war (the map is unexplored again)' }).click();
        const dialog = p.getByRole('dialog', { name: `Reset fog of war on ${MAP2_LABEL}?` });
        await dialog.getByText(`In SLOT_1, ${MAP2_LABEL}: the map is unexplored again.`, { exact: false }).waitFor();
        await dialog.getByRole('button', { name: 'Reset fog of war' }).click();
        const results = card.locator('.saves-reset-results');
        await results.locator('.saves-reset-done').filter({ hasText: `Fog of war reset on ${MAP2_LABEL} in SLOT_1: the map is unexplored again.` }).waitFor();
        await p.locator('.toast-success').filter({ hasText: `Fog of war reset on ${MAP2_LABEL}` }).waitFor();
        const backupName = (await results.locator('.mono').first().textContent()).trim();
        expect(/^SLOT_1_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_prereset$/.test(backupName), `backup name ${backupName}`);
        expectEqual(await changeRows(results), [[`Fog of war reset (${MAP2_LABEL})`, 'Explored', 'Unexplored', 'Maps']], 'recorded entries');
        // The map's marks follow at once, in the slot's Maps and in the card.
        expectEqual((await marks(mapRow())).filter((m) => m === 'Explored' || m === 'Unexplored'), ['Unexplored'], 'the Maps tab after the reset');
        expectEqual((await marks(card.locator(`.saves-reset-map[data-map="${MAP2}"]`))).includes('Unexplored'), true, 'the card after the reset');

        const cleared = decodeSsf1Raw(fs.readFileSync(fogFile(MAP2)));
        expectEqual(cleared.length, original.length, 'payload length after clearing');
        expect(cleared.subarray(0, 16).equals(original.subarray(0, 16)), 'first 16 payload bytes kept');
        expect(cleared.subarray(16).every((b) => b === 0), 'payload past 16 bytes is zero');
        expect(fs.readFileSync(fogFile(MAP1)).equals(untouched), 'the fog of the other map is untouched');

        // The list is read again once the entry is recorded. The slot holds the change log
        // that came with the restore, but a new backup leaves it out: the fog entry is its only one.
        const item = p.locator(`#saves-backups-card .saves-backup[data-name="${backupName}"]`);
        await p.waitForFunction(({ name, field }) => {
          const rows = document.querySelectorAll(`#saves-backups-card .saves-backup[data-name="${name}"] .changelog-table tbody tr`);
          return rows.length > 0 && rows[rows.length - 1].querySelector('.changelog-field').textContent === field;
        }, { name: backupName, field: `Fog of war reset (${MAP2_LABEL})` });
        await item.locator('summary').filter({ hasText: /^Change log · \d+ entr/ }).click();
        const stored = await changeRows(item);
        expectEqual(stored, [[`Fog of war reset (${MAP2_LABEL})`, 'Explored', 'Unexplored', 'Maps']], 'the reset backup’s change log');
        await item.getByText('Before a world reset', { exact: true }).waitFor();
        await shot('saves-world-reset.png', card);
        // Loaded again from the files, the map still reads as unexplored.
        await editor().getByRole('button', { name: 'Reload' }).click();
        await tab('Maps').click();
        await mapRow().locator('.saves-file-mark.is-reset').getByText('Unexplored').waitFor();
      },
    },
    {
      name: 'saves: at 960×640 the open slot fits the window; its tables scroll inside their frame',
      async run() {
        const p = page();
        await p.setViewportSize({ width: 960, height: 640 });
        try {
          for (const label of ['Maps', 'Trucks', 'Resources']) {
            await tab(label).click();
            const overflow = await horizontalOverflow();
            expect(overflow.document <= 0 && overflow.main <= 0, `${label} overflows sideways by ${JSON.stringify(overflow)}`);
          }
          await tab('Maps').click();
          await p.evaluate(() => document.querySelectorAll('.toast').forEach((t) => t.remove()));
          await shot('saves-maps-960x640.png');
        } finally {
          await p.setViewportSize({ width: 1200, height: 800 });
        }
      },
    },
  ];
}
