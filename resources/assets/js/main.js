// The application frame: header, navigation and the routed main area. Each area's
// screen is rendered by its own view module:
//
//   export async function render({ body, actions, params, signal, area }) { ... }
//
// `body` is the empty content element below the page heading, `actions` a slot at
// the right of the heading for the area's buttons, `params` the hash segments after
// the area id, and `signal` aborts when the user leaves the area (pass it to
// every call of the area's views/<area>/api.js, so that late answers do not touch a
// screen that is gone). Calls are quiet: each view shows its own failures.
//
// An area keeps to itself: views/<area>.js renders it, views/<area>/api.js holds
// its endpoints as functions, views/<area>/model.js its data rules free of the
// DOM (node tests them), and css/<area>.css its styles. What two areas share is a
// component (components/, css/components.css and controls.css): an editor of one
// loaded item is components/item_editor.js over a model built on edits.js.

import { AREAS, DEFAULT_AREA, areaHref, findArea, parseHash } from './areas.js';
import { h, replace } from './dom.js';
import { brandMark, icon } from './icons.js';
import { onServiceState, NOT_RESPONDING } from './api.js';
import { appPaths } from './desktop_api.js';
import { errorBox } from './components/error_box.js';
import { mayChangeHash } from './components/leave_guard.js';

const main = document.getElementById('app-main');
const navList = document.getElementById('nav-list');
const app = document.getElementById('app');

let currentController = null; // aborts the shown area's work when the user leaves it
let routeToken = 0;

function buildNavigation() {
  const items = AREAS.map((area) =>
    h(
      'li',
      null,
      h(
        'a',
        { class: 'nav-link', href: areaHref(area.id), dataset: { area: area.id }, title: area.label },
        h('span', { class: 'nav-icon' }, icon(area.icon, { size: 20 })),
        h('span', { class: 'nav-label', text: area.label }),
      ),
    ),
  );
  replace(navList, items);
}

function setActive(id) {
  for (const link of navList.querySelectorAll('.nav-link')) {
    if (link.dataset.area === id) link.setAttribute('aria-current', 'page');
    else link.removeAttribute('aria-current');
  }
}

async function route() {
  const { id, params } = parseHash(location.hash);
  const area = findArea(id);
  if (!area) {
    history.replaceState(null, '', areaHref(DEFAULT_AREA));
    return route();
  }

  currentController?.abort();
  const controller = new AbortController();
  const token = ++routeToken;
  currentController = controller;
  setActive(area.id);

  const actions = h('div', { class: 'page-actions' });
  const body = h('div', { class: 'page-body' });
  const page = h(
    'section',
    { class: 'page', dataset: { area: area.id } },
    h(
      'header',
      { class: 'page-header' },
      h('div', { class: 'page-heading' },
        h('h1', { class: 'page-title', text: area.title }),
        h('p', { class: 'page-subtitle', text: area.summary })),
      actions,
    ),
    body,
  );
  replace(main, page);
  main.scrollTop = 0;

  try {
    const view = await area.load();
    if (token !== routeToken) return;
    await view.render({ body, actions, params, signal: controller.signal, area });
  } catch (error) {
    if (error?.name === 'AbortError' || token !== routeToken) return;
    console.warn('Area failed to open:', error);
    replace(body, errorBox(error, { title: `${area.label} could not be opened`, onRetry: route }));
  }
}

// The navigation narrows to an icon rail below 1080 px on its own; the header
// button overrides that until the window crosses the breakpoint again.
function setupNavToggle() {
  const toggle = document.getElementById('nav-toggle');
  toggle.append(icon('sidebar', { size: 20 }));
  const narrow = matchMedia('(max-width: 1079px)');
  let choice = null; // 'collapsed' | 'expanded' | null (follow the window width)

  const apply = () => {
    app.classList.toggle('nav-collapsed', choice === 'collapsed');
    app.classList.toggle('nav-expanded', choice === 'expanded');
    const collapsed = choice ? choice === 'collapsed' : narrow.matches;
    const label = collapsed ? 'Expand navigation' : 'Collapse navigation';
    toggle.setAttribute('aria-expanded', String(!collapsed));
    toggle.setAttribute('aria-label', label);
    toggle.title = label;
    return collapsed;
  };
  toggle.addEventListener('click', () => {
    const collapsed = choice ? choice === 'collapsed' : narrow.matches;
    choice = collapsed ? 'expanded' : 'collapsed';
    apply();
  });
  narrow.addEventListener('change', () => {
    choice = null;
    apply();
  });
  apply();
}

function setupServiceStatus() {
  const status = document.getElementById('service-status');
  const text = status.querySelector('.service-status-text');
  onServiceState((up) => {
    status.dataset.state = up ? 'up' : 'down';
    text.textContent = up ? `Local service · ${location.host}` : NOT_RESPONDING;
  });
  // Every call updates the indicator; this first one fills it on areas that call
  // nothing at start.
  appPaths().catch(() => {});
}

document.getElementById('brand-mark').append(brandMark(26));
buildNavigation();
setupNavToggle();
setupServiceStatus();
// Back, Forward and a changed address pass the shown screen's guard first.
window.addEventListener('hashchange', async (event) => {
  if (await mayChangeHash(new URL(event.oldURL).hash, location.hash)) route();
});
route();
