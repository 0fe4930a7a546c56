// Browser tests of the editor page against the real program: starts the built
// program on a temp app-data folder, drives headless Chromium through the page and
// runs the page scripts' node unit tests. Prints "N passed, N failed" last and
// exits non-zero on any failure.
//
// Environment: HAULVANE_EDITOR (the program), HAULVANE_BUILD_DIR (screenshots go to
// e2e-screens/ in it), HAULVANE_SOURCE_DIR (the resources and this folder).

import { spawn } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

import { builtinModsChecks } from './builtin_mods_checks.mjs';
import { savesChecks } from './saves_checks.mjs';
import { vehiclesChecks } from './vehicles_checks.mjs';
import { vehicleBackupsChecks } from './vehicle_backups_checks.mjs';
import { screensChecks } from './screens_checks.mjs';
import { configsChecks } from './configs_checks.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const SOURCE_DIR = process.env.HAULVANE_SOURCE_DIR || path.resolve(HERE, '../..');
const BUILD_DIR = process.env.HAULVANE_BUILD_DIR || path.join(SOURCE_DIR, 'build');
const EDITOR = process.env.HAULVANE_EDITOR || path.join(BUILD_DIR, 'haulvane-editor');
const CHROMIUM = process.env.HAULVANE_CHROMIUM || '/usr/bin/chromium';
const SCREENS = path.join(BUILD_DIR, 'e2e-screens');

const TOTAL_TIMEOUT_MS = 240_000; // below the CTest limit, so a hang still reports
const CHECK_TIMEOUT_MS = 45_000;
const START_TIMEOUT_MS = 20_000;

const TITLE = 'Haulvane Editor Suite BETA';
// Navigation label, route and the heading the area shows; `available` for the
// areas this build has (the others say they are missing).
const AREAS = [
  { label: 'Home', hash: '#/home', heading: 'Overview', available: true },
  { label: 'Saves', hash: '#/saves', heading: 'Saves', available: true },
  { label: 'Vehicles', hash: '#/vehicles', heading: 'Vehicles', available: true },
  { label: 'Built-in mods', hash: '#/builtin-mods', heading: 'Built-in mods', available: true },
  { label: 'Custom mods', hash: '#/custom-mods', heading: 'Custom mods' },
  { label: 'Configs & snapshots', hash: '#/configs', heading: 'Configs & snapshots', available: true },
  { label: 'AI assistant', hash: '#/ai-assistant', heading: 'AI assistant' },
];
const APP_PATH_KEYS = ['app_data_dir', 'save_backup_dir', 'vehicle_backup_dir', 'config_dir'];

// ---------------------------------------------------------------- harness state

const results = [];
const ctx = {
  tmp: null,
  program: null,
  programLog: '',
  base: null,
  browser: null,
  page: null,
  problems: [], // console errors and page errors, checked at the end
  expectedFailures: new Set(), // API paths a check makes fail on purpose
};

function fail(message) {
  throw new Error(message);
}

function expect(condition, message) {
  if (!condition) fail(message);
}

function expectEqual(actual, expected, what) {
  if (JSON.stringify(actual) !== JSON.stringify(expected)) {
    fail(`${what}: expected ${JSON.stringify(expected)}, got ${JSON.stringify(actual)}`);
  }
}

function withTimeout(promise, ms, what) {
  let timer;
  return Promise.race([
    promise.finally(() => clearTimeout(timer)),
    new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`${what} timed out after ${ms / 1000} s`)), ms);
    }),
  ]);
}

// ---------------------------------------------------------------- program

// The file browser the program starts in these runs: one that fails at once,
// as xdg-open does on a machine without a desktop, so that no run opens a
// window and the page's answer to a failed opener can be checked.
const FAILING_OPENER = '#!/bin/sh\necho "xdg-open: no method available for opening \'$1\'" >&2\nexit 3\n';

// Runs the program with `args`; the first start also makes the run's temp folder,
// which is HOME, LOCALAPPDATA and XDG_CACHE_HOME (so --demo installs inside it).
async function startProgram(args = []) {
  ctx.tmp ??= fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), 'haulvane-e2e-')));
  const home = ctx.tmp;
  const bin = path.join(home, 'bin');
  fs.mkdirSync(bin, { recursive: true });
  fs.writeFileSync(path.join(bin, 'xdg-open'), FAILING_OPENER, { mode: 0o755 });
  const child = spawn(EDITOR, ['--no-window', '--port', '0', '--resources', path.join(SOURCE_DIR, 'resources'), ...args], {
    env: { ...process.env, HOME: home, LOCALAPPDATA: home, XDG_CACHE_HOME: path.join(home, 'cache'), PATH: `${bin}:${process.env.PATH}` },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  ctx.program = child;
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (text) => {
    ctx.programLog += text;
  });
  child.stdout.setEncoding('utf8');

  const base = await withTimeout(
    new Promise((resolve, reject) => {
      let buffered = '';
      child.stdout.on('data', (text) => {
        ctx.programLog += text;
        buffered += text;
        const match = buffered.match(/^Serving on (http:\/\/127\.0\.0\.1:(\d+))\s*$/m);
        if (match) resolve(`${match[1]}/`);
      });
      child.once('error', (error) => reject(new Error(`cannot start ${EDITOR}: ${error.message}`)));
      child.once('exit', (code, signal) =>
        reject(new Error(`the program ended before serving (code ${code}, signal ${signal}):\n${ctx.programLog}`)),
      );
    }),
    START_TIMEOUT_MS,
    'waiting for "Serving on http://127.0.0.1:<port>"',
  );
  ctx.base = base;
}

async function stopProgram() {
  const child = ctx.program;
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const exited = once(child, 'exit');
  child.kill('SIGTERM');
  const stopped = await Promise.race([exited.then(() => true), new Promise((r) => setTimeout(() => r(false), 5000))]);
  if (!stopped) {
    child.kill('SIGKILL');
    await Promise.race([exited, new Promise((r) => setTimeout(r, 2000))]);
  }
}

// ---------------------------------------------------------------- browser

async function openBrowser() {
  ctx.browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
  });
  const context = await ctx.browser.newContext({ viewport: { width: 1200, height: 800 } });
  const page = await context.newPage();
  page.setDefaultTimeout(10_000);
  page.on('console', (message) => {
    if (message.type() === 'error') ctx.problems.push({ kind: 'console', text: message.text(), url: message.location()?.url ?? '' });
  });
  page.on('pageerror', (error) => ctx.problems.push({ kind: 'page error', text: String(error?.stack || error) }));
  // Everything the page loads must come from the service itself.
  page.on('request', (request) => {
    const url = new URL(request.url());
    if (!['data:', 'about:', 'blob:'].includes(url.protocol) && url.origin !== new URL(ctx.base).origin) {
      ctx.problems.push({ kind: 'outside request', text: request.url() });
    }
  });
  page.on('response', (response) => {
    const url = new URL(response.url());
    if (response.status() >= 400 && !url.pathname.startsWith('/api/')) {
      ctx.problems.push({ kind: 'asset', text: `${response.status()} for ${url.pathname}`, url: response.url() });
    }
  });
  ctx.page = page;
}

// Any console error not caused on purpose by a check, and every page error.
function unexpectedProblems() {
  return ctx.problems.filter((p) => {
    if (p.kind !== 'console') return true;
    if (!p.text.startsWith('Failed to load resource')) return true;
    try {
      return !ctx.expectedFailures.has(new URL(p.url).pathname);
    } catch {
      return true;
    }
  });
}

const heading = () => ctx.page.locator('h1.page-title');
const navLink = (label) => ctx.page.getByRole('navigation', { name: 'Areas' }).getByRole('link', { name: label, exact: true });

async function openArea(label) {
  await navLink(label).click();
  const area = AREAS.find((a) => a.label === label);
  await ctx.page.waitForFunction((hash) => location.hash === hash, area.hash);
  await heading().filter({ hasText: area.heading }).waitFor();
}

// A fresh load of the overview (a goto that only changes the hash would not reload).
async function gotoHome() {
  await ctx.page.goto('about:blank');
  await ctx.page.goto(`${ctx.base}#/home`);
  await heading().filter({ hasText: 'Overview' }).waitFor();
}

// The page's own fetch, so the call passes the service's origin checks as the page does.
function pageFetch(route, init) {
  return ctx.page.evaluate(
    async ({ route, init }) => {
      const response = await fetch(route, init);
      const text = await response.text();
      let body = null;
      try {
        body = JSON.parse(text);
      } catch {
        body = text;
      }
      return { status: response.status, body };
    },
    { route, init },
  );
}

// Width of the first navigation label: 1 px or less when only icons show.
function labelWidth() {
  return ctx.page.locator('.nav-label').first().evaluate((el) => el.getBoundingClientRect().width);
}

// Pixels the document and the main area are wider than their view (0 or less fits).
async function horizontalOverflow() {
  return ctx.page.evaluate(() => {
    const doc = document.scrollingElement;
    const main = document.getElementById('app-main');
    return {
      document: doc.scrollWidth - window.innerWidth,
      main: main.scrollWidth - main.clientWidth,
    };
  });
}

// Saves a screenshot of `locator` (default the page) to the screens folder and
// checks it is not empty.
async function shot(file, locator, { fullPage = false } = {}) {
  fs.mkdirSync(SCREENS, { recursive: true });
  const target = path.join(SCREENS, file);
  await (locator ?? ctx.page).screenshot({ path: target, ...(fullPage ? { fullPage: true } : {}) });
  expect(fs.statSync(target).size > 10_000, `${file} looks empty`);
}

// Runs a file of node unit tests of the page scripts; shows the test names on
// success and the whole report on failure.
async function runNodeTests(file) {
  const child = spawn(process.execPath, ['--test', '--test-reporter=tap', path.join(HERE, file)], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  child.stdout.on('data', (d) => (output += d));
  child.stderr.on('data', (d) => (output += d));
  const [code] = await once(child, 'exit');
  const shown = code === 0 ? output.split('\n').filter((line) => /^ok \d/.test(line)).join('\n') : output.trimEnd();
  process.stdout.write(`${shown.replace(/^/gm, '    ')}\n`);
  expect(code === 0, `node --test of ${file} exited with ${code}`);
}

// ---------------------------------------------------------------- checks

const checks = [
  {
    name: 'page scripts: node unit tests of the event-stream reader',
    needsBrowser: false,
    run: () => runNodeTests('events.test.mjs'),
  },
  {
    name: 'page scripts: node unit tests of the shared forms (numbers, notification placement)',
    needsBrowser: false,
    run: () => runNodeTests('forms_model.test.mjs'),
  },
  {
    name: 'the program serves the page at / as UTF-8 HTML',
    async run() {
      const response = await ctx.page.goto(ctx.base);
      expect(response, 'no answer for /');
      expectEqual(response.status(), 200, 'status of /');
      expect(/^text\/html/.test(response.headers()['content-type'] ?? ''), `content type ${response.headers()['content-type']}`);
      await heading().waitFor();
    },
  },
  {
    name: 'document title names the product',
    async run() {
      expectEqual(await ctx.page.title(), TITLE, 'document title');
      await ctx.page.getByRole('banner').getByText('Haulvane Editor Suite', { exact: true }).waitFor();
    },
  },
  {
    name: 'the page starts on the overview, marked in the navigation',
    async run() {
      await ctx.page.goto(ctx.base);
      await heading().filter({ hasText: 'Overview' }).waitFor();
      expectEqual(await ctx.page.evaluate(() => location.hash), '#/home', 'hash after start');
      expectEqual(await navLink('Home').getAttribute('aria-current'), 'page', 'Home link aria-current');
    },
  },
  {
    name: 'every navigation entry opens its area with its heading',
    async run() {
      const labels = await ctx.page.locator('#nav-list .nav-link').evaluateAll((links) => links.map((l) => l.textContent.trim()));
      expectEqual(labels, AREAS.map((a) => a.label), 'navigation entries');
      for (const area of [...AREAS.slice(1), AREAS[0]]) {
        await openArea(area.label);
        expectEqual(await heading().textContent(), area.heading, `heading of ${area.label}`);
        expectEqual(await navLink(area.label).getAttribute('aria-current'), 'page', `${area.label} marked current`);
        const current = await ctx.page.locator('.nav-link[aria-current="page"]').count();
        expectEqual(current, 1, 'number of links marked current');
        if (!area.available) {
          const empty = ctx.page.locator('.page-body .empty-state-title');
          await empty.waitFor();
          expect(/not available in this build yet/i.test(await empty.textContent()), `${area.label} says what is missing`);
        }
      }
    },
  },
  {
    name: 'an unknown route falls back to the overview',
    async run() {
      await ctx.page.goto(`${ctx.base}#/no-such-area`);
      await heading().filter({ hasText: 'Overview' }).waitFor();
      expectEqual(await ctx.page.evaluate(() => location.hash), '#/home', 'hash after fallback');
    },
  },
  {
    name: 'the overview lists the four application-data folders of the service, under the temp folder',
    async run() {
      await gotoHome();
      const rows = ctx.page.locator('#folders-card .folder-row');
      await rows.nth(3).waitFor();
      expectEqual(await rows.count(), 4, 'folder rows');
      const shown = {};
      for (let i = 0; i < 4; i++) {
        const row = rows.nth(i);
        shown[await row.getAttribute('data-key')] = (await row.locator('.folder-path').textContent()).trim();
        await row.getByRole('button', { name: /^Open / }).waitFor();
      }
      const answer = await pageFetch('/api/app_paths');
      expectEqual(answer.status, 200, 'status of /api/app_paths');
      for (const key of APP_PATH_KEYS) {
        const shownPath = shown[key];
        expect(shownPath, `no row for ${key}`);
        expectEqual(shownPath, answer.body[key], `path shown for ${key}`);
        expect(path.isAbsolute(shownPath), `${key} is not absolute: ${shownPath}`);
        expect(shownPath.startsWith(ctx.tmp + path.sep), `${key} ${shownPath} lies outside ${ctx.tmp}`);
        expect(fs.statSync(shownPath).isDirectory(), `${key} was not created: ${shownPath}`);
      }
      expectEqual(new Set(Object.values(shown)).size, 4, 'distinct folders');
    },
  },
  {
    name: 'the game installation card follows the discovery answers on a machine without the game',
    async run() {
      await gotoHome();
      const saveAnswer = await pageFetch('/api/save_path_info');
      const pakAnswer = await pageFetch('/api/vehicle/pak_path_info');
      expectEqual(saveAnswer.status, 200, 'status of /api/save_path_info');
      expectEqual(pakAnswer, { status: 200, body: { found: false, path: null } }, 'pak_path_info answer');
      const expectedBase = path.join(ctx.tmp, 'Mirewood', 'HaulVaneGame', 'storage', 'steam', 'user');
      expectEqual(saveAnswer.body, {
        base: expectedBase, base_exists: false, base_source: 'localappdata', resolved: null, resolved_exists: false, steam_id: null,
      }, 'save_path_info answer');

      const card = ctx.page.locator('#install-card');
      await ctx.page.waitForFunction(() => document.querySelector('#install-card .install-status')?.dataset.pakState);
      const status = card.locator('.install-status');
      expectEqual(await status.getAttribute('data-state'), 'not-found', 'save folder state');
      expectEqual(await status.getAttribute('data-pak-state'), 'not-found', 'game pak state');
      const save = card.locator('.install-section[data-part="save"]');
      await save.getByText('Not found', { exact: true }).waitFor();
      await save.getByText(expectedBase, { exact: true }).waitFor();
      await save.getByText('Missing', { exact: true }).waitFor();
      await card.locator('.install-section[data-part="pak"]').getByText('Not found', { exact: true }).waitFor();
      expectEqual(await ctx.page.getByRole('alert').count(), 0, 'alerts on a machine without the game');
    },
  },
  {
    name: 'the game installation card shows a Proton save, the refusals of a bad game pak and takes a good one',
    async run() {
      const page = ctx.page;
      ctx.expectedFailures.add('/api/vehicle/set_pak_path');
      const save = path.join(ctx.tmp, '.local', 'share', 'Steam', 'steamapps', 'compatdata', '1465360', 'pfx', 'drive_c',
        'users', 'steamuser', 'AppData', 'Local', 'Mirewood', 'HaulVaneGame', 'storage', 'steam', 'user', '76561198000000001',
        'Main', 'save');
      fs.mkdirSync(path.join(save, 'slot_1'), { recursive: true });
      const pak = path.join(ctx.tmp, 'game copy', 'default_other.pak');
      fs.mkdirSync(path.dirname(pak), { recursive: true });
      fs.writeFileSync(pak, Buffer.from('PK\x03\x04 not more than a signature', 'latin1'));

      await page.setViewportSize({ width: 1200, height: 800 });
      await gotoHome();
      const card = page.locator('#install-card');
      await page.waitForFunction(() => document.querySelector('#install-card .install-status')?.dataset.state === 'found');
      const saveSection = card.locator('.install-section[data-part="save"]');
      await saveSection.getByText(save, { exact: true }).waitFor();
      await saveSection.getByText('Steam Play (Proton) prefix', { exact: true }).waitFor();
      await saveSection.getByText('76561198000000001', { exact: true }).waitFor();

      const form = card.getByRole('form', { name: 'Set the game pak path' });
      const input = form.getByLabel('Game pak file');
      const inputBox = await input.boundingBox();

      // Keyboard only: type and press Enter. What the service would only call an
      // invalid path, the page says in words, for the file the field asks for.
      const box = form.locator('.error-box');
      expectEqual(await input.inputValue(), '', 'nothing to prefill without a game pak');
      for (const [typed, said] of [
        ['', 'Enter the path of the file default_other.pak'],
        ['C:\\x\\default_other.PAK', 'The file name must end in “.pak” in small letters'],
        [path.join(ctx.tmp, 'game copy'), 'Enter the path of the file default_other.pak itself, not of its folder'],
      ]) {
        await input.fill(typed);
        await input.press('Enter');
        await box.filter({ hasText: said }).waitFor();
        expectEqual(await input.getAttribute('aria-invalid'), 'true', `input marked invalid for ${JSON.stringify(typed)}`);
      }

      await input.fill(path.join(ctx.tmp, 'nowhere', 'default_other.pak'));
      await form.getByRole('button', { name: 'Set path' }).click();
      await box.filter({ hasText: 'File not found. If using Game Pass, the path may be different.' }).waitFor();
      // The service's advice names the folder; the page points at the file in it.
      await box.getByText('Try: [YourDrive]:\\Games\\HaulVane\\Content\\paks\\client\\default\\default_other.pak', { exact: true }).waitFor();
      expectEqual(await box.count(), 1, 'error boxes in the form');
      expectEqual(await page.locator('.toast').count(), 0, 'notifications for a refusal shown in the card');
      const movedBox = await input.boundingBox();
      expectEqual([movedBox.x, movedBox.y, movedBox.width], [inputBox.x, inputBox.y, inputBox.width], 'input position after an error');
      fs.mkdirSync(SCREENS, { recursive: true });
      await card.screenshot({ path: path.join(SCREENS, 'home-install-refused.png') });

      await input.fill(pak);
      await form.getByRole('button', { name: 'Set path' }).click();
      await form.locator('.pak-form-success').filter({ hasText: pak }).waitFor();
      expectEqual(await form.locator('.error-box').count(), 0, 'error box gone after success');
      const pakSection = card.locator('.install-section[data-part="pak"]');
      await pakSection.locator('.install-details').getByText(pak, { exact: true }).waitFor();
      expectEqual(await card.locator('.install-status').getAttribute('data-pak-state'), 'found', 'game pak state after set');
      await card.screenshot({ path: path.join(SCREENS, 'home-install-set.png') });
      expect(fs.statSync(path.join(SCREENS, 'home-install-set.png')).size > 10_000, 'card screenshot looks empty');

      // The service remembers it: a fresh page shows it as found, in the field too.
      await gotoHome();
      await page.waitForFunction(() => document.querySelector('#install-card .install-status')?.dataset.pakState === 'found');
      await card.locator('.install-section[data-part="pak"] .install-details').getByText(pak, { exact: true }).waitFor();
      expectEqual(await input.inputValue(), pak, 'the field holds the game pak in use');
      await page.screenshot({ path: path.join(SCREENS, 'home-install-1200x800.png'), fullPage: true });
    },
  },
  {
    name: 'in the desktop window the game pak is picked with the file dialog filtered to .pak files',
    async run() {
      // A page of its own, so that the stand-in bridge exists before any script runs.
      const context = await ctx.browser.newContext({ viewport: { width: 1200, height: 800 } });
      try {
        await context.addInitScript(() => {
          window.__asked = [];
          window.haulvaneBridge = {
            open_folder_dialog: async () => null,
            open_file_dialog: async (types) => (window.__asked.push(types), ['/picked/from dialog/default_other.pak']),
          };
        });
        const page = await context.newPage();
        page.on('pageerror', (error) => ctx.problems.push({ kind: 'page error', text: String(error?.stack || error) }));
        await page.goto(`${ctx.base}#/home`);
        const form = page.getByRole('form', { name: 'Set the game pak path' });
        await form.getByRole('button', { name: 'Browse…' }).click();
        const input = form.getByLabel('Game pak file');
        await page.waitForFunction(() => document.querySelector('.pak-form input')?.value !== '');
        expectEqual(await input.inputValue(), '/picked/from dialog/default_other.pak', 'picked path in the field');
        expectEqual(await page.evaluate(() => window.__asked), [['Game pak (*.pak)']], 'file dialog filters');
        await page.locator('#install-card').screenshot({ path: path.join(SCREENS, 'home-install-bridge.png') });
      } finally {
        await context.close();
      }
    },
  },
  {
    name: 'a folder the file browser fails to open says so beside it and offers its path to copy',
    async run() {
      const page = ctx.page;
      await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(ctx.base).origin });
      await gotoHome();
      ctx.expectedFailures.add('/api/open_folder');
      const row = page.locator('#folders-card .folder-row[data-key="vehicle_backup_dir"]');
      const folder = (await row.locator('.folder-path').textContent()).trim();
      // The runs' file browser fails at once, as xdg-open does without a desktop.
      const answered = page.waitForResponse((r) => r.url().endsWith('/api/open_folder'));
      await row.getByRole('button', { name: /^Open / }).click();
      const response = await answered;
      expectEqual(response.status(), 500, 'status of open_folder when the opener fails');
      expect(/no method available/.test((await response.json()).error), 'the opener’s own words in the answer');
      const failure = row.locator('.folder-failure');
      await failure.filter({ hasText: 'Vehicle backups could not be opened in the file browser.' }).filter({ hasText: 'no method available' }).waitFor();
      expectEqual(await failure.getAttribute('role'), 'alert', 'role of the failure');
      expectEqual(await page.locator('.toast-success').count(), 0, 'no success is claimed');
      await failure.getByRole('button', { name: 'Copy path' }).click();
      await page.locator('.toast').filter({ hasText: 'Path copied' }).waitFor();
      expectEqual(await page.evaluate(() => navigator.clipboard.readText()), folder, 'the path copied');
      await shot('home-open-failed-1200x800.png', page.locator('#folders-card'));
      expect(await row.getByRole('button', { name: /^Open / }).isEnabled(), 'Open button enabled again after the failure');
    },
  },
  {
    name: 'an error answer of the service is shown to the user (Open on a folder that is gone)',
    async run() {
      await gotoHome();
      const row = ctx.page.locator('#folders-card .folder-row[data-key="save_backup_dir"]');
      const folder = (await row.locator('.folder-path').textContent()).trim();
      expect(folder.startsWith(ctx.tmp + path.sep), `refusing to remove ${folder}`);
      fs.rmSync(folder, { recursive: true, force: true });
      ctx.expectedFailures.add('/api/open_folder');
      const answered = ctx.page.waitForResponse((r) => r.url().endsWith('/api/open_folder'));
      await row.getByRole('button', { name: /^Open / }).click();
      const response = await answered;
      expectEqual(response.status(), 404, 'status of open_folder for a missing folder');
      await row.locator('.folder-failure').filter({ hasText: 'Folder not found' }).waitFor();
      expect(await row.getByRole('button', { name: /^Open / }).isEnabled(), 'Open button enabled again after the failure');
    },
  },
  {
    name: 'an unreachable service is named, and "Try again" recovers',
    async run() {
      const page = ctx.page;
      // Every call fails as if the program had gone away.
      for (const route of ['/api/app_paths', '/api/save_path_info', '/api/vehicle/pak_path_info', '/api/editor-snapshot/autosave-status']) ctx.expectedFailures.add(route);
      await page.route('**/api/**', (route) => route.abort('connectionrefused'));
      try {
        await gotoHome();
        const box = page.locator('#folders-card .error-box');
        await box.filter({ hasText: 'The editor service is not responding' }).waitFor();
        await page.locator('#service-status').filter({ hasText: 'The editor service is not responding' }).waitFor();
        expectEqual(await page.locator('#service-status').getAttribute('data-state'), 'down', 'header service state');
        await page.locator('#install-card').getByText('The editor service is not responding').waitFor();
      } finally {
        await page.unroute('**/api/**');
      }
      await page.locator('#folders-card').getByRole('button', { name: 'Try again' }).click();
      await page.locator('#folders-card .folder-row').nth(3).waitFor();
      expectEqual(await page.locator('#service-status').getAttribute('data-state'), 'up', 'header state after recovery');
    },
  },
  {
    name: 'the progress bar follows an event stream to done, cancelled and refused',
    async run() {
      const page = ctx.page;
      await gotoHome();
      const stream = (events) => events.map((e) => `data: ${JSON.stringify(e)}\n\n`).join('');
      const answers = {
        done: { status: 200, contentType: 'text/event-stream', body: stream([
          { type: 'start', total: 3 },
          { type: 'progress', current: 1, total: 3, vid: 'scout_800' },
          { type: 'progress', current: 2, total: 3, vid: 'tuz_119' },
          { type: 'progress', current: 3, total: 3, vid: 'khan_39' },
          { type: 'done', message: 'Three trucks refreshed' },
        ]) },
        cancelled: { status: 200, contentType: 'text/event-stream', body: stream([
          { type: 'start', total: 3 },
          { type: 'progress', current: 1, total: 3, vid: 'scout_800' },
          { type: 'cancelled', done: 1, total: 3 },
        ]) },
        refused: { status: 409, contentType: 'application/json', body: JSON.stringify({ error: 'A scan is already running' }) },
      };
      ctx.expectedFailures.add('/api/e2e-stream/refused');
      await page.route('**/api/e2e-stream/*', (route) => route.fulfill(answers[route.request().url().split('/').pop()]));
      try {
        const outcome = await page.evaluate(async (kinds) => {
          const { createProgress } = await import('/assets/js/progress.js');
          const out = {};
          for (const kind of kinds) {
            const progress = createProgress({ title: `Stream ${kind}`, cancelRoute: '/api/e2e-stream/cancel' });
            document.querySelector('.page-body').append(progress.el);
            const last = await progress.run(`/api/e2e-stream/${kind}`, { body: {} });
            const bar = progress.el.querySelector('[role="progressbar"]');
            out[kind] = {
              last: last?.type,
              state: progress.state,
              count: progress.el.querySelector('.progress-count').textContent,
              status: progress.el.querySelector('.progress-status').textContent,
              now: bar.getAttribute('aria-valuenow'),
              width: progress.el.querySelector('.progress-fill').style.width,
              cancelHidden: progress.el.querySelector('.progress-cancel').hidden,
            };
          }
          return out;
        }, Object.keys(answers));
        expectEqual(outcome.done, { last: 'done', state: 'done', count: '3 of 3', status: 'Three trucks refreshed', now: '3', width: '100%', cancelHidden: true }, 'done stream');
        expectEqual(outcome.cancelled.state, 'cancelled', 'cancelled stream state');
        expectEqual(outcome.cancelled.status, 'Cancelled after 1 of 3', 'cancelled stream text');
        expectEqual(outcome.cancelled.now, '1', 'cancelled stream position');
        expectEqual(outcome.refused.state, 'error', 'refused stream state');
        expectEqual(outcome.refused.status, 'A scan is already running', 'refused stream text');
        await page.locator('.toast-error').filter({ hasText: 'A scan is already running' }).waitFor();
      } finally {
        await page.unroute('**/api/e2e-stream/*');
      }
    },
  },
  {
    name: 'path fields offer Browse… only with the desktop bridge, and take the picked path',
    async run() {
      await gotoHome();
      const outcome = await ctx.page.evaluate(async () => {
        const { createPathField } = await import('/assets/js/components/path_field.js');
        const { pickFolder } = await import('/assets/js/bridge.js');
        const out = {};
        const plain = createPathField({ label: 'Save folder', value: 'C:\\typed' });
        out.withoutBridge = { buttons: plain.el.querySelectorAll('button').length, value: plain.value, pick: await pickFolder() };

        const asked = [];
        let answer = ['/picked/folder'];
        window.haulvaneBridge = {
          open_folder_dialog: async () => (asked.push('folder'), answer),
          open_file_dialog: async (types) => (asked.push(types), ['/picked/a.json', '/picked/b.json']),
        };
        const changes = [];
        const folder = createPathField({ label: 'Save folder', onChange: (v) => changes.push(v) });
        const file = createPathField({ label: 'Config file', kind: 'file', fileTypes: ['JSON files (*.json)'] });
        document.body.append(folder.el, file.el);
        const click = async (field) => {
          field.el.querySelector('button').click();
          await new Promise((r) => setTimeout(r, 50));
        };
        await click(folder);
        await click(file);
        answer = null; // the user cancels: the field keeps its value
        await click(folder);
        out.withBridge = { label: folder.el.querySelector('button').textContent, folder: folder.value, file: file.value, asked, changes };
        delete window.haulvaneBridge;
        folder.el.remove();
        file.el.remove();
        return out;
      });
      expectEqual(outcome.withoutBridge, { buttons: 0, value: 'C:\\typed', pick: null }, 'path field without bridge');
      expectEqual(
        outcome.withBridge,
        { label: 'Browse…', folder: '/picked/folder', file: '/picked/a.json', asked: ['folder', ['JSON files (*.json)'], 'folder'], changes: ['/picked/folder'] },
        'path field with bridge',
      );
    },
  },
  {
    name: 'screenshots at 1200×800 and 960×640',
    async run() {
      const page = ctx.page;
      fs.mkdirSync(SCREENS, { recursive: true });
      const shots = [
        { file: 'home-1200x800.png', size: [1200, 800], hash: '#/home' },
        { file: 'vehicles-1200x800.png', size: [1200, 800], hash: '#/vehicles' },
        { file: 'home-960x640.png', size: [960, 640], hash: '#/home' },
        { file: 'configs-960x640.png', size: [960, 640], hash: '#/configs' },
      ];
      for (const shot of shots) {
        await page.setViewportSize({ width: shot.size[0], height: shot.size[1] });
        await page.goto(`${ctx.base}${shot.hash}`);
        await heading().waitFor();
        if (shot.hash === '#/home') await page.locator('#folders-card .folder-row').nth(3).waitFor();
        await page.waitForFunction(() => !document.querySelector('.skeleton'));
        const file = path.join(SCREENS, shot.file);
        await page.screenshot({ path: file });
        expect(fs.statSync(file).size > 10_000, `${shot.file} looks empty`);
      }
      await page.setViewportSize({ width: 1200, height: 800 });
    },
  },
  {
    name: 'at 960×640 the navigation is an icon rail and no area scrolls sideways',
    async run() {
      const page = ctx.page;
      await page.setViewportSize({ width: 960, height: 640 });
      try {
        await gotoHome();
        for (const area of AREAS) {
          await openArea(area.label);
          if (area.hash === '#/home') await page.locator('#folders-card .folder-row').nth(3).waitFor();
          const overflow = await horizontalOverflow();
          expect(overflow.document <= 0 && overflow.main <= 0, `${area.label} overflows sideways by ${JSON.stringify(overflow)}`);
        }
        const navWidth = await page.locator('#app-nav').evaluate((el) => el.getBoundingClientRect().width);
        expect(navWidth <= 80, `navigation is ${navWidth}px wide at 960px`);
        expect((await labelWidth()) <= 1, 'nav labels hidden on the icon rail');

        // The header button widens the rail; the frame must still fit.
        await page.getByRole('button', { name: 'Expand navigation' }).click();
        await page.waitForFunction(() => document.querySelector('.nav-label').getBoundingClientRect().width > 20);
        await openArea('Home');
        await page.locator('#folders-card .folder-row').nth(3).waitFor();
        const overflow = await horizontalOverflow();
        expect(overflow.document <= 0 && overflow.main <= 0, `expanded navigation overflows by ${JSON.stringify(overflow)}`);
        await page.getByRole('button', { name: 'Collapse navigation' }).click();
        await page.waitForFunction(() => document.querySelector('.nav-label').getBoundingClientRect().width <= 1);
      } finally {
        await page.setViewportSize({ width: 1200, height: 800 });
      }
      // The frame learns of the wider window from a resize event, a moment later.
      await page
        .waitForFunction(() => document.querySelector('#app-nav').getBoundingClientRect().width >= 200, null, { timeout: 3000 })
        .catch(() => {});
      const wide = await page.locator('#app-nav').evaluate((el) => el.getBoundingClientRect().width);
      expect(wide >= 200, `navigation is ${wide}px wide at 1200px`);
      expect((await labelWidth()) > 20, 'nav labels visible at 1200px');
    },
  },
  {
    name: 'no unexpected console errors, page errors or requests outside the service',
    async run() {
      const unexpected = unexpectedProblems();
      expect(unexpected.length === 0, unexpected.map((p) => `${p.kind}: ${p.text} ${p.url ?? ''}`).join('\n'));
    },
  },
];

// The checks above run on a machine without the game. The program then starts
// again on the demo installation, for the checks of the screens that work on
// the game's files; the console check stays last.
const demoStart = {
  name: 'with --demo the program makes the demo installation, finds its save folder and game pak, and keeps its app data there',
  async run() {
    await stopProgram();
    await startProgram(['--demo']);
    const root = path.join(ctx.tmp, 'cache', 'haulvane-demo');
    const info = await (await fetch(`${ctx.base}api/save_path_info`)).json();
    expect(info.resolved_exists && info.resolved.startsWith(path.join(root, 'LocalAppData') + path.sep), `demo save folder ${JSON.stringify(info)}`);
    ctx.demo = { root, saveDir: info.resolved, pak: path.join(root, 'Game', 'root', 'paks', 'client', 'default', 'default_other.pak') };
    expect(fs.statSync(ctx.demo.pak).size > 100_000, 'the demo pak was written');

    await ctx.page.goto('about:blank');
    await ctx.page.goto(`${ctx.base}#/home`);
    const card = ctx.page.locator('#install-card');
    await ctx.page.waitForFunction(() => document.querySelector('#install-card .install-status')?.dataset.pakState === 'found');
    expectEqual(await card.locator('.install-status').getAttribute('data-state'), 'found', 'save folder state');
    await card.locator('.install-section[data-part="save"]').getByText(ctx.demo.saveDir, { exact: true }).waitFor();
    await card.locator('.install-section[data-part="pak"] .install-details').getByText(ctx.demo.pak, { exact: true }).waitFor();
    const folders = await (await fetch(`${ctx.base}api/app_paths`)).json();
    for (const [key, folder] of Object.entries(folders)) {
      if (typeof folder === 'string' && key.endsWith('_dir')) expect(folder.startsWith(root + path.sep), `${key} ${folder} lies outside the demo`);
    }
    fs.mkdirSync(SCREENS, { recursive: true });
    await ctx.page.screenshot({ path: path.join(SCREENS, 'home-demo-1200x800.png'), fullPage: true });
  },
};
const harness = { ctx, expect, expectEqual, openArea, runNodeTests, horizontalOverflow, shot };
checks.splice(checks.length - 1, 0, demoStart, ...savesChecks(harness), ...vehiclesChecks(harness), ...vehicleBackupsChecks(harness), ...screensChecks(harness), ...builtinModsChecks(harness), ...configsChecks(harness));

// ---------------------------------------------------------------- runner

async function main() {
  let setupError = null;
  try {
    expect(fs.existsSync(EDITOR), `the program ${EDITOR} does not exist (set HAULVANE_EDITOR)`);
    expect(fs.existsSync(CHROMIUM), `no browser at ${CHROMIUM}`);
    await startProgram();
    await openBrowser();
    console.log(`program at ${ctx.base}, app data in ${ctx.tmp}`);
  } catch (error) {
    setupError = error;
    console.log(`set-up failed: ${error.message}`);
  }

  for (const check of checks) {
    if (setupError && check.needsBrowser !== false) {
      results.push({ name: check.name, ok: false, error: 'not run: set-up failed' });
      console.log(`FAIL ${check.name}: not run, set-up failed`);
      continue;
    }
    try {
      await withTimeout(check.run(), CHECK_TIMEOUT_MS, check.name);
      results.push({ name: check.name, ok: true });
      console.log(`ok   ${check.name}`);
    } catch (error) {
      results.push({ name: check.name, ok: false, error: error.message });
      console.log(`FAIL ${check.name}\n     ${String(error.message).replace(/\n/g, '\n     ')}`);
    }
  }
}

async function cleanUp() {
  await ctx.browser?.close().catch(() => {});
  await stopProgram();
  if (ctx.tmp) fs.rmSync(ctx.tmp, { recursive: true, force: true });
}

function finish() {
  const passed = results.filter((r) => r.ok).length;
  const failed = results.length - passed;
  if (failed > 0 && ctx.programLog.trim()) console.log(`program output:\n${ctx.programLog.trim()}`);
  console.log(`${passed} passed, ${failed} failed`);
  return failed === 0 ? 0 : 1;
}

// Never leave the program running, whatever happens.
process.on('exit', () => {
  if (ctx.program && ctx.program.exitCode === null && ctx.program.signalCode === null) ctx.program.kill('SIGKILL');
});
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => {
    ctx.program?.kill('SIGKILL');
    process.exit(1);
  });
}

const watchdog = setTimeout(async () => {
  results.push({ name: 'whole run', ok: false, error: 'timed out' });
  console.log(`FAIL the run did not finish within ${TOTAL_TIMEOUT_MS / 1000} s`);
  ctx.program?.kill('SIGKILL');
  await Promise.race([ctx.browser?.close(), new Promise((r) => setTimeout(r, 3000))]).catch(() => {});
  process.exit(finish() || 1);
}, TOTAL_TIMEOUT_MS);

try {
  await main();
} catch (error) {
  results.push({ name: 'runner', ok: false, error: error.message });
  console.log(`FAIL runner: ${error.stack || error.message}`);
} finally {
  await withTimeout(cleanUp(), 15_000, 'clean-up').catch((error) => console.log(`clean-up: ${error.message}`));
  clearTimeout(watchdog);
}
process.exit(finish());
