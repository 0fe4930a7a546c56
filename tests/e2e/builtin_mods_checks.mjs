// Browser checks of the Built-in mods screen against the real program on the
// demo installation (run.mjs starts it with --demo): the mods by category,
// depot prices enabled at 50 %, changed to 150 % and disabled with the depot
// files read back from the pak each time, every economy mod enabled and
// disabled from its card, the busy state of a rewrite without a second
// submission, a blocked mod, presets, number ranges, the service's errors, the
// mod backups with Restore and Delete, and the screen without a game pak.
// What the pak must hold is worked out here from the rules, not read from the
// program.

import fs from 'node:fs';
import zlib from 'node:zlib';

const DEPOT = 'ssl/autogen_designer_wizard/buildings/';
const ECONOMY_MODS = ['sell_rusty', 'unlock_trucks', 'depot_prices', 'resource_prices', 'intermap_costs',
  'recycling_values', 'difficulty_tweaker', 'xp_ranks', 'factory_recipes'];
const CATEGORIES = ['Economy', 'Gameplay', 'Environment', 'Particles'];

// The entries of a ZIP archive by name (stored or deflated).
function readZip(file) {
  const buf = fs.readFileSync(file);
  let eocd = buf.length - 22;
  while (eocd >= 0 && buf.readUInt32LE(eocd) !== 0x06054b50) eocd--;
  if (eocd < 0) throw new Error(`${file} is not a ZIP archive`);
  const entries = new Map();
  let at = buf.readUInt32LE(eocd + 16);
  for (let i = buf.readUInt16LE(eocd + 10); i > 0; i--) {
    const method = buf.readUInt16LE(at + 10);
    const size = buf.readUInt32LE(at + 20);
    const nameLength = buf.readUInt16LE(at + 28);
    const local = buf.readUInt32LE(at + 42);
    const start = local + 30 + buf.readUInt16LE(local + 26) + buf.readUInt16LE(local + 28);
    const raw = buf.subarray(start, start + size);
    entries.set(buf.toString('utf8', at + 46, at + 46 + nameLength), (method === 8 ? zlib.inflateRawSync(raw) : Buffer.from(raw)).toString('latin1'));
    at += 46 + nameLength + buf.readUInt16LE(at + 30) + buf.readUInt16LE(at + 32);
  }
  return entries;
}

// Nearest whole number, an exact half to the even one.
function roundHalfEven(x) {
  const r = Math.round(x);
  return Math.abs(x % 1) === 0.5 && r % 2 !== 0 ? r - 1 : r;
}

// A depot store with every pricePurchase (at least 1) and priceSale (at least 0) scaled.
function scaledStore(text, percent) {
  const factor = percent / 100;
  const scale = (key, min) => (t) => t.replace(new RegExp(`(${key}\\s*=\\s*)(\\d+)`, 'g'), (_, head, n) => head + Math.max(min, roundHalfEven(Number(n) * factor)));
  return scale('priceSale', 0)(scale('pricePurchase', 1)(text));
}

// The harness of run.mjs: {ctx, expect, expectEqual, openArea, runNodeTests, horizontalOverflow, shot}.
export function builtinModsChecks({ ctx, expect, expectEqual, openArea, runNodeTests, horizontalOverflow, shot }) {
  const page = () => ctx.page;
  const card = (id) => page().locator(`.bm-card[data-mod="${id}"]`);
  const button = (id, name) => card(id).getByRole('button', { name, exact: true });
  const openScreen = async () => {
    await page().goto('about:blank');
    await page().goto(`${ctx.base}#/builtin-mods`);
    await page().locator('.bm-card').first().waitFor();
    await page().waitForFunction(() => document.querySelector('.bm-summary')?.textContent.includes('enabled'));
  };
  // Presses a card's button and waits for the rewrite to end in `state`.
  const act = async (id, name, state) => {
    await button(id, name).click();
    await page().waitForFunction(({ id, state }) => {
      const el = document.querySelector(`.bm-card[data-mod="${id}"]`);
      return el && !el.hasAttribute('aria-busy') && el.dataset.state === state;
    }, { id, state }, { timeout: 20_000 });
  };
  const depotStores = (entries) => [...entries.keys()].filter((n) => n.startsWith(DEPOT) && n.includes('building_store'));
  const api = async (route) => (await fetch(`${ctx.base}${route.replace(/^\//, '')}`)).json();

  return [
    {
      name: 'built-in mods: node unit tests of the screen’s data rules',
      needsBrowser: false,
      run: () => runNodeTests('builtin_mods_model.test.mjs'),
    },
    {
      name: 'built-in mods: depot prices at 50 % change the depot files, 150 % scales the originals, Disable brings every byte back',
      async run() {
        await page().setViewportSize({ width: 1200, height: 800 });
        await openArea('Built-in mods');
        await page().locator('.bm-card').first().waitFor();
        expectEqual(await page().locator('.bm-category-title > span:first-child').allTextContents(), CATEGORIES, 'categories');
        expectEqual(await page().locator('.bm-card').count(), 23, 'mod cards');
        expectEqual(await page().locator('.bm-card[data-state="unsupported"]').count(), 23 - ECONOMY_MODS.length, 'mods this build cannot apply');

        const original = readZip(ctx.demo.pak);
        const stores = depotStores(original);
        expectEqual(stores.length, 17, 'depot store files in the demo pak');
        const slider = card('depot_prices').getByLabel('Price Multiplier');
        await slider.fill('50');
        expectEqual(await card('depot_prices').locator('.bm-value').textContent(), '50%', 'shown value');
        await act('depot_prices', 'Enable', 'enabled');
        await card('depot_prices').getByText('Enabled', { exact: true }).waitFor();
        let now = readZip(ctx.demo.pak);
        for (const name of stores) expectEqual(now.get(name), scaledStore(original.get(name), 50), `${name} at 50 %`);
        expect(stores.some((name) => now.get(name) !== original.get(name)), 'the depot files changed');
        await shot('builtin-mods-enabled-1200x800.png');

        expect(await button('depot_prices', 'Apply changes').isHidden(), 'Apply changes hidden while nothing changed');
        await slider.fill('150');
        await card('depot_prices').getByText('1 setting changed').waitFor();
        await act('depot_prices', 'Apply changes', 'enabled');
        expect(await button('depot_prices', 'Apply changes').isHidden(), 'Apply changes hidden after applying');
        now = readZip(ctx.demo.pak);
        for (const name of stores) expectEqual(now.get(name), scaledStore(original.get(name), 150), `${name} at 150 %`);
        // A fresh page shows the saved value.
        await openScreen();
        expectEqual(await card('depot_prices').locator('.bm-value').textContent(), '150%', 'saved value after a reload');

        await act('depot_prices', 'Disable', 'off');
        now = readZip(ctx.demo.pak);
        for (const [name, bytes] of original) expect(now.get(name) === bytes, `${name} is back as it was`);
      },
    },
    {
      name: 'built-in mods: every economy mod enables and disables from its card, and the pak ends as it began',
      async run() {
        await openScreen();
        const original = readZip(ctx.demo.pak);
        // The mods that leave every number as it is at their defaults get another value.
        const settings = { resource_prices: ['Price Multiplier', '50'], recycling_values: ['Value Multiplier', '200'], xp_ranks: ['XP Requirement', '50'], factory_recipes: ['Input Cost', '50'] };
        for (const id of ECONOMY_MODS) {
          if (settings[id]) await card(id).getByLabel(settings[id][0]).fill(settings[id][1]);
          await act(id, 'Enable', 'enabled');
          const enabled = readZip(ctx.demo.pak);
          expect([...original].some(([name, bytes]) => enabled.get(name) !== bytes), `${id} changed the pak`);
          expectEqual((await api('/api/modmenu/builtin')).mods.find((m) => m.id === id).installed, true, `${id} recorded`);
          await act(id, 'Disable', 'off');
        }
        const after = readZip(ctx.demo.pak);
        for (const [name, bytes] of original) expect(after.get(name) === bytes, `${name} is back as it was`);
        expectEqual(await page().locator('.bm-summary').textContent(), '0 mods of 23 enabled', 'summary');
      },
    },
    {
      name: 'built-in mods: while the pak is rewritten every action waits and a second press sends nothing',
      async run() {
        await openScreen();
        let toggles = 0;
        let release;
        const held = new Promise((resolve) => (release = resolve));
        await page().route('**/api/modmenu/toggle', async (route) => {
          toggles++;
          await held;
          await route.continue();
        });
        try {
          await button('xp_ranks', 'Enable').click();
          await card('xp_ranks').locator('.bm-busy').getByText('Rewriting the game pak to enable this mod…').waitFor();
          expectEqual(await card('xp_ranks').getAttribute('aria-busy'), 'true', 'busy card');
          const enables = page().locator('.bm-card:not([data-state="enabled"]) button:has-text("Enable")');
          const states = await enables.evaluateAll((list) => list.map((b) => b.disabled));
          expect(states.length > 0 && states.every(Boolean), 'every Enable waits');
          expect(await page().getByRole('button', { name: 'Refresh', exact: true }).isDisabled(), 'Refresh waits');
          // Pressed again, by a script that ignores the disabled state as an impatient user would.
          await page().evaluate(() => {
            for (const b of document.querySelectorAll('.bm-card[data-mod="xp_ranks"] button')) b.click();
          });
          await shot('builtin-mods-busy-1200x800.png');
        } finally {
          release();
        }
        await page().waitForFunction(() => document.querySelector('.bm-card[data-mod="xp_ranks"]')?.dataset.state === 'enabled');
        await page().unroute('**/api/modmenu/toggle');
        expectEqual(toggles, 1, 'toggle requests sent');
        await act('xp_ranks', 'Disable', 'off');
      },
    },
    {
      name: 'built-in mods: a mod blocked by another says which, presets fill the sliders, and typed numbers keep to their range',
      async run() {
        await openScreen();
        await act('sell_rusty', 'Enable', 'enabled');
        const unlock = card('unlock_trucks');
        expectEqual(await unlock.getAttribute('data-state'), 'blocked', 'unlock_trucks state');
        await unlock.getByText('Blocked by Sell Rusty Trucks: disable it first').waitFor();
        expect(await button('unlock_trucks', 'Enable').isDisabled(), 'Enable of a blocked mod');
        await shot('builtin-mods-blocked.png', unlock);
        await act('sell_rusty', 'Disable', 'off');
        expectEqual(await unlock.getAttribute('data-state'), 'off', 'unlock_trucks state after the other is disabled');

        const price = unlock.getByLabel('Buy Price');
        await price.fill('200000');
        await unlock.getByText('At most $100,000').waitFor();
        expectEqual(await price.getAttribute('aria-invalid'), 'true', 'out of range');
        expect(await button('unlock_trucks', 'Enable').isDisabled(), 'Enable with a value out of range');
        await price.fill('2500');
        expect(await button('unlock_trucks', 'Enable').isEnabled(), 'Enable with a value in range');

        const camera = card('tps_camera');
        const presets = camera.getByRole('group', { name: 'Presets' });
        expectEqual(await presets.getByRole('button', { name: 'Vanilla' }).getAttribute('aria-pressed'), 'true', 'Vanilla chosen at the defaults');
        await presets.getByRole('button', { name: 'Far' }).click();
        const values = await camera.locator('.bm-value').allTextContents();
        expectEqual(values, ['6 m', '80 m', '9', '72 deg', '52 deg', '110 deg', '1 s', '1', '-40 deg'], 'slider values of Far');
        expectEqual(await presets.getByRole('button', { name: 'Far' }).getAttribute('aria-pressed'), 'true', 'Far chosen');
        await presets.getByRole('button', { name: 'Extreme' }).click();
        await camera.locator('.bm-field[data-key="min_speed_to_follow"] .bm-value').filter({ hasText: 'always' }).waitFor();
        await button('tps_camera', 'Discard').click();
        expectEqual((await camera.locator('.bm-value').allTextContents())[0], '9 m', 'Discard brings the defaults back');
        expect(await button('tps_camera', 'Enable').isDisabled(), 'a mod this build cannot apply');
      },
    },
    {
      name: 'built-in mods: an error of the service is shown on its card and the values stay',
      async run() {
        await openScreen();
        ctx.expectedFailures.add('/api/modmenu/toggle');
        await page().route('**/api/modmenu/toggle', (route) =>
          route.fulfill({ status: 500, contentType: 'application/json', body: JSON.stringify({ error: 'Backup failed: No space left on device' }) }));
        try {
          await card('recycling_values').getByLabel('Value Multiplier').fill('300');
          await button('recycling_values', 'Enable').click();
          const box = card('recycling_values').locator('.error-box');
          await box.getByText('Recycling Values could not be enabled').waitFor();
          await box.getByText('Backup failed: No space left on device').waitFor();
          expectEqual(await card('recycling_values').locator('.bm-value').textContent(), '300%', 'the value stays');
          expectEqual(await card('recycling_values').getAttribute('data-state'), 'off', 'not enabled');
        } finally {
          await page().unroute('**/api/modmenu/toggle');
        }
      },
    },
    {
      name: 'built-in mods: the backups list shows each mod’s files, restores them and deletes a backup after a confirmation',
      async run() {
        await openScreen();
        const original = readZip(ctx.demo.pak);
        await act('depot_prices', 'Enable', 'enabled');
        const backups = page().locator('#bm-backups-card');
        const row = backups.locator('.bm-backup[data-name="depot_prices"]');
        await row.waitFor();
        await row.getByText('Depot Prices', { exact: true }).waitFor();
        await row.getByText('17 files', { exact: true }).waitFor();
        await row.getByText('Enabled', { exact: true }).waitFor();
        expect(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/.test((await row.locator('.bm-backup-time').textContent()).trim()), 'backup time');
        expect(/^[\d.]+ KB$/.test(await row.locator('.bm-backup-size').textContent()), 'backup size');
        expect(await row.getByRole('button', { name: 'Delete the backup of Depot Prices' }).isDisabled(), 'Delete of an enabled mod');
        await shot('builtin-mods-backups.png', backups);

        // Cancelled: nothing happens.
        await row.getByRole('button', { name: 'Restore Depot Prices' }).click();
        let dialog = page().getByRole('dialog');
        await dialog.getByText('Restore the files of Depot Prices?').waitFor();
        await dialog.getByRole('button', { name: 'Cancel' }).click();
        expectEqual(await card('depot_prices').getAttribute('data-state'), 'enabled', 'still enabled after Cancel');

        await row.getByRole('button', { name: 'Restore Depot Prices' }).click();
        dialog = page().getByRole('dialog');
        await dialog.getByText('17 game files go back to how they were before the mod was enabled', { exact: false }).waitFor();
        await dialog.getByRole('button', { name: 'Restore', exact: true }).click();
        await page().waitForFunction(() => document.querySelector('.bm-card[data-mod="depot_prices"]')?.dataset.state === 'off');
        await row.getByText('Not enabled', { exact: true }).waitFor();
        const now = readZip(ctx.demo.pak);
        for (const [name, bytes] of original) expect(now.get(name) === bytes, `${name} restored`);

        await row.getByRole('button', { name: 'Delete the backup of Depot Prices' }).click();
        dialog = page().getByRole('dialog');
        await dialog.getByRole('button', { name: 'Delete backup' }).click();
        await row.waitFor({ state: 'detached' });
        expect(!(await api('/api/modmenu/list_backups')).backups.some((b) => b.name === 'depot_prices'), 'backup deleted');
      },
    },
    {
      name: 'built-in mods: without a game pak the screen says where to set it and offers no Enable',
      async run() {
        await page().route('**/api/modmenu/builtin', async (route) => {
          const answer = await (await route.fetch()).json();
          answer.pak_found = false;
          for (const m of answer.mods) m.available = false;
          await route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(answer) });
        });
        try {
          await openScreen();
          const notice = page().locator('#bm-no-pak');
          await notice.getByText('No game pak found').waitFor();
          await notice.getByRole('link', { name: 'Set the game pak on the overview' }).waitFor();
          const enables = await page().locator('.bm-card button:has-text("Enable")').evaluateAll((list) => list.map((b) => b.disabled));
          expect(enables.length === 23 && enables.every(Boolean), 'no Enable without a game pak');
          await shot('builtin-mods-no-pak-1200x800.png');
        } finally {
          await page().unroute('**/api/modmenu/builtin');
        }
      },
    },
    {
      name: 'built-in mods: at 1200×800 and 960×640 nothing scrolls sideways',
      async run() {
        try {
          for (const [width, height] of [[1200, 800], [960, 640]]) {
            await page().setViewportSize({ width, height });
            await openScreen();
            const overflow = await horizontalOverflow();
            expect(overflow.document <= 0 && overflow.main <= 0, `${width}×${height} overflows sideways by ${JSON.stringify(overflow)}`);
            await shot(`builtin-mods-${width}x${height}.png`);
          }
        } finally {
          await page().setViewportSize({ width: 1200, height: 800 });
        }
      },
    },
  ];
}
