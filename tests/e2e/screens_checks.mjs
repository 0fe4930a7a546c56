// Browser checks of the Saves and Vehicles screens at the three window sizes a
// player uses (960×640, the smallest the window allows, 1280×800 and
// 1400×900) on the demo, after the area checks have scanned its vehicles:
// labels and buttons are shown whole, an opened slot's editor starts in view
// with room for its tables, and screenshots of each size are kept.

const SIZES = [[960, 640], [1280, 800], [1400, 900]];

// Labels that must never be cut: buttons, tabs, field labels, badges, titles,
// slot and vehicle names. Paths and company names may end in "…" by design.
const LABELS = '.btn, .tab, .field-label, .badge, .card-title, .page-title, .saves-slot-name, .saves-slot-chip, .veh-tile-name, .choice-code, .save-bar-status > *';

// The harness of run.mjs: {ctx, expect, expectEqual, openArea, runNodeTests, horizontalOverflow, shot}.
export function screensChecks({ ctx, expect, expectEqual, horizontalOverflow, shot }) {
  const page = () => ctx.page;

  // The labels in the window that are narrower than their text.
  const cutLabels = () => page().evaluate((selector) => [...document.querySelectorAll(selector)]
    .filter((el) => {
      const r = el.getBoundingClientRect();
      return r.width > 0 && r.bottom > 0 && r.top < window.innerHeight && el.scrollWidth > el.clientWidth + 1;
    })
    .map((el) => `${el.className}: ${el.textContent.trim().slice(0, 40)}`), LABELS);

  const fits = async (what) => {
    const cut = await cutLabels();
    expectEqual(cut, [], `cut labels in ${what}`);
    const o = await horizontalOverflow();
    expect(o.document <= 0 && o.main <= 0, `${what} overflows sideways by ${JSON.stringify(o)}`);
  };

  return [
    {
      name: 'screens: Saves and Vehicles at 960×640, 1280×800 and 1400×900 show whole labels, and an opened slot starts in view',
      async run() {
        const p = page();
        const vehicles = (await (await fetch(`${ctx.base}api/vehicle/list`)).json()).vehicles;
        expect(vehicles.length > 0, 'the demo’s vehicles were scanned by the checks before');
        const vid = vehicles[0].id;
        try {
          for (const [width, height] of SIZES) {
            const size = `${width}x${height}`;
            await p.setViewportSize({ width, height });
            await p.goto('about:blank');
            await p.goto(`${ctx.base}#/saves`);
            await p.locator('#saves-folder-card .saves-slot').first().waitFor();
            await p.waitForFunction(() => document.querySelector('#saves-folder-card .saves-slot-company'));
            await fits(`the Saves screen at ${size}`);
            await shot(`screens-saves-${size}.png`);

            // Opening a slot folds the folder card and brings the editor to the top.
            await p.locator('#saves-folder-card').getByRole('button', { name: /SLOT_1/ }).click();
            const editor = p.locator('#saves-editor');
            await editor.locator('input[name="companyName"]').waitFor();
            await editor.getByRole('tab', { name: 'Maps' }).click();
            await editor.locator('.saves-maps-table tbody tr').first().waitFor();
            const room = await p.evaluate(() => {
              const tabs = document.querySelector('#saves-editor .tab-list').getBoundingClientRect();
              const bar = document.querySelector('#saves-editor .save-bar').getBoundingClientRect();
              const rows = [...document.querySelectorAll('#saves-editor .saves-maps-table tbody tr')]
                .filter((r) => r.getBoundingClientRect().top >= tabs.bottom && r.getBoundingClientRect().bottom <= bar.top);
              return { tabsTop: tabs.top, barBottom: bar.bottom, rows: rows.length, height: window.innerHeight };
            });
            expect(room.tabsTop > 0 && room.tabsTop < room.height * 0.5, `the slot’s tabs start at ${room.tabsTop} of ${room.height}`);
            expect(room.barBottom <= room.height + 1, 'the save bar is in the window');
            expect(room.rows >= 2, `${room.rows} whole rows of the Maps table in view at ${size}`);
            await fits(`an open slot at ${size}`);
            await p.evaluate(() => document.querySelectorAll('.toast').forEach((t) => t.remove()));
            await shot(`screens-saves-maps-${size}.png`);

            await p.goto(`${ctx.base}#/vehicles`);
            await p.locator('#veh-list-card .veh-tile').first().waitFor();
            await fits(`the vehicle list at ${size}`);
            await shot(`screens-vehicles-${size}.png`);
            await p.goto(`${ctx.base}#/vehicles/${vid}`);
            await p.locator('#veh-editor input[data-scope="main"]').first().waitFor();
            for (const label of await p.locator('#veh-editor').getByRole('tab').allTextContents()) {
              await p.locator('#veh-editor').getByRole('tab', { name: label }).click();
              await fits(`the ${label} tab of ${vid} at ${size}`);
            }
            await p.locator('#veh-editor').getByRole('tab').first().click();
            await shot(`screens-vehicle-${size}.png`);
          }
        } finally {
          await p.setViewportSize({ width: 1200, height: 800 });
        }
      },
    },
  ];
}
