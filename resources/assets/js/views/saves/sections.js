// The simple sections of the slot editor: General, Difficulty, Resources (with
// recovery coins), Statistics and the bulk changes. Each builder gets the editor
// context {state, baseline, view, catalogue, changed(), setValid(key, valid)} and
// returns the panel; fields write straight into ctx.state.

import { h } from '../../dom.js';
import { detailRow } from '../../components/ui.js';
import { selectField, switchField } from '../../components/controls.js';
import { numberField, textField } from './controls.js';
import { BULK_CHANGES, RESOURCES, formatCount, mapLabel, statLabel } from './model.js';

const MAX_WHOLE = 2_147_483_647; // the game keeps these counters as 32-bit values

function validity(ctx, key) {
  return (valid) => ctx.setValid(key, valid);
}

export function generalPanel(ctx) {
  const g = ctx.state.general;
  const set = (key) => (value) => {
    g[key] = value;
    ctx.changed();
  };
  return h('div', { class: 'saves-form-grid' },
    textField({ label: 'Company name', value: g.companyName, name: 'companyName', maxLength: 200, onValue: set('companyName') }).el,
    numberField({ label: 'Money', name: 'money', prefix: '$', value: g.money, min: 0, max: MAX_WHOLE, onValue: set('money'), onValidity: validity(ctx, 'general.money') }).el,
    numberField({ label: 'Experience (XP)', name: 'xp', value: g.xp, min: 0, max: MAX_WHOLE, onValue: set('xp'), onValidity: validity(ctx, 'general.xp') }).el,
    numberField({
      label: 'Side objectives completed',
      name: 'completedSideObjectivesCount',
      value: g.completedSideObjectivesCount,
      min: 0,
      max: MAX_WHOLE,
      onValue: set('completedSideObjectivesCount'),
      onValidity: validity(ctx, 'general.objectives'),
    }).el,
    h('div', { class: 'field saves-switch-field' },
      h('span', { class: 'field-label', text: 'Tutorial' }),
      switchField({ label: 'Skip tutorial', checked: g.skipTutorial, onChange: set('skipTutorial') }).el),
  );
}

export function difficultyPanel(ctx) {
  const defs = Array.isArray(ctx.catalogue.difficulty_defs) ? ctx.catalogue.difficulty_defs : [];
  return h('div', { class: 'saves-difficulty' }, defs.map((def) => {
    const opts = Array.isArray(def.opts) ? def.opts : [];
    const current = ctx.state.difficulty[def.key] ?? (def.type === 'bool' ? (def.default ? 1 : 0) : def.default);
    let control;
    if (def.type === 'bool') {
      const state = h('span', { class: 'saves-option-state', text: opts[current ? 1 : 0] ?? '' });
      control = h('div', { class: 'saves-option-bool' },
        switchField({
          ariaLabel: def.label,
          checked: !!current,
          onChange: (on) => {
            ctx.state.difficulty[def.key] = on ? 1 : 0;
            state.textContent = opts[on ? 1 : 0] ?? '';
            ctx.changed();
          },
        }).el,
        state);
    } else {
      control = selectField({
        ariaLabel: def.label,
        options: opts.map((label, i) => ({ value: i, label })),
        value: Math.min(Math.max(0, Number(current) || 0), Math.max(0, opts.length - 1)),
        onChange: (value) => {
          ctx.state.difficulty[def.key] = Number(value);
          ctx.changed();
        },
      }).el;
    }
    return h('div', { class: 'saves-option', dataset: { key: def.key } },
      h('div', { class: 'saves-option-head' }, h('h3', { class: 'saves-option-label', text: def.label }), control),
      typeof def.desc === 'string' && def.desc ? h('p', { class: 'saves-option-desc', text: def.desc }) : null);
  }));
}

export function resourcesPanel(ctx) {
  const levels = Object.keys(ctx.state.resources);
  const labels = ctx.catalogue.map_labels;
  const cell = (id, key, label, value, set) => h('td', { class: 'num-cell' }, numberField({
    ariaLabel: `${label}, ${mapLabel(id, labels)}`,
    value,
    min: 0,
    max: MAX_WHOLE,
    compact: true,
    onValue: (n) => {
      set(n);
      ctx.changed();
    },
    onValidity: validity(ctx, `resources.${id}.${key}`),
  }).el);
  return h('div', { class: 'saves-section' },
    h('p', { class: 'saves-section-intro muted', text: 'Resources stored at each map’s base, and the recovery coins of each map.' }),
    h('div', { class: 'table-wrap' }, h('table', { class: 'data-table saves-resources-table' },
      h('thead', null, h('tr', null,
        h('th', { scope: 'col', text: 'Map' }),
        RESOURCES.map((r) => h('th', { scope: 'col', class: 'num-cell', text: r.label })),
        h('th', { scope: 'col', class: 'num-cell', text: 'Recovery coins' }))),
      h('tbody', null, levels.map((id) => {
        const res = ctx.state.resources[id];
        return h('tr', { dataset: { map: id } },
          h('th', { scope: 'row', class: 'saves-map-name', text: mapLabel(id, labels) }),
          RESOURCES.map((r) => cell(id, r.key, r.label, res[r.key], (n) => (res[r.key] = n))),
          cell(id, 'recovery', 'Recovery coins', ctx.state.recovery[id], (n) => (ctx.state.recovery[id] = n)));
      })))));
}

// The play record of the save view's session statistics, in the order shown.
const SESSION = {
  playTime: 'Play time',
  distance: 'Distance driven',
  asphalt: 'Asphalt paved',
  sand: 'Sand placed',
  roads: 'Roads built',
  aiTrucks: 'AI trucks passed',
  objectives: 'Side objectives',
  lastMap: 'Last map played',
  saveTime: 'Saved in game at',
};

export function statisticsPanel(ctx) {
  const session = ctx.view.stats?.session ?? {};
  const profile = ctx.view.stats?.profileStatistics ?? {};
  const editable = Object.keys(ctx.state.stats);
  const readOnly = Object.entries(profile).filter(([key, value]) => !(key in ctx.state.stats) && (typeof value === 'number' || typeof value === 'string' || typeof value === 'boolean'));
  return h('div', { class: 'saves-stats' },
    h('section', { class: 'saves-stats-part', 'aria-labelledby': 'saves-session-title' },
      h('h3', { class: 'saves-subtitle', id: 'saves-session-title', text: 'Play record' }),
      h('dl', { class: 'details saves-session' }, Object.entries(SESSION).map(([key, label]) => detailRow(label, String(session[key] ?? '') || '—')))),
    h('section', { class: 'saves-stats-part', 'aria-labelledby': 'saves-profile-title' },
      h('h3', { class: 'saves-subtitle', id: 'saves-profile-title', text: 'Profile statistics' }),
      editable.length === 0
        ? h('p', { class: 'muted', text: 'This save holds no profile statistics.' })
        : h('div', { class: 'saves-form-grid saves-stats-grid' }, editable.map((key) => numberField({
            label: statLabel(key),
            name: `stat-${key}`,
            value: ctx.state.stats[key],
            min: 0,
            onValue: (n) => {
              ctx.state.stats[key] = n;
              ctx.changed();
            },
            onValidity: validity(ctx, `stats.${key}`),
          }).el)),
      readOnly.length
        ? [h('p', { class: 'muted small saves-stats-note', text: 'Kept as they are (not whole numbers):' }),
            h('dl', { class: 'details' }, readOnly.map(([key, value]) => detailRow(statLabel(key), typeof value === 'number' ? formatCount(value) : String(value))))]
        : null));
}

export function bulkPanel(ctx) {
  const flags = ctx.state.flags;
  const switches = {};
  const sync = () => {
    const lock = switches.lock_all.input;
    lock.disabled = flags.clear_all_locks;
    if (flags.clear_all_locks && flags.lock_all) {
      flags.lock_all = false;
      lock.checked = false;
    }
  };
  const rows = BULK_CHANGES.map(({ flag, label, text }) => {
    switches[flag] = switchField({
      label,
      checked: flags[flag],
      description: text,
      onChange: (on) => {
        flags[flag] = on;
        sync();
        ctx.changed();
      },
    });
    return h('li', { class: 'saves-bulk-item', dataset: { flag } }, switches[flag].el, h('p', { class: 'saves-bulk-text', 'aria-hidden': 'true', text }));
  });
  sync();
  return h('div', { class: 'saves-section' },
    h('p', { class: 'saves-section-intro muted', text: 'These changes apply to the whole save when you save. Clearing all locks wins over locking all owned trucks.' }),
    h('ul', { class: 'saves-bulk-list' }, rows));
}
