// The preview of one configuration against a vehicle: every value it would
// set beside the vehicle's current value, rows that will change marked, wheel
// rows grouped by wheel and the engine sound last, "Only changes" by default.
// The target can be another vehicle than the one the file was made for. Apply
// writes it from here; the current values always go into a vehicle backup
// first, which the screen says as a fact, and the service's message follows.

import { h, replace } from '../../dom.js';
import { icon } from '../../icons.js';
import { showToast } from '../../toast.js';
import { errorBox } from '../../components/error_box.js';
import { badge, skeleton } from '../../components/ui.js';
import { notice, selectField } from '../../components/controls.js';
import { applyConfig, previewConfig, requestAutosave } from './api.js';
import { formatCreated, formatPreviewValue, plural, previewGroups, targetOptions, unsafeValues } from './model.js';

// config: the configuration object (as read in); source: where it came from
// (shown); vehicles: the vehicle list's records; target: the first target;
// onClose(), onApplied(message).
export function createPreview({ config, source, vehicles, target, signal, onClose, onApplied }) {
  const own = typeof config?.vehicle_id === 'string' ? config.vehicle_id : '';
  const state = { target: target || own, onlyChanges: true, rows: null, applying: false };
  const name = (id) => vehicles.find((v) => v?.id === id)?.name ?? id;
  const unsafe = unsafeValues(config);

  const options = targetOptions(vehicles, own);
  if (own && !options.some((o) => o.value === own)) options.unshift({ value: own, label: `${own} (not in the vehicle list)` });
  if (state.target && !options.some((o) => o.value === state.target)) options.unshift({ value: state.target, label: state.target });
  const targetSelect = selectField({ label: 'Compare with and apply to', options, value: state.target, onChange: (value) => {
    state.target = value;
    replace(result);
    load();
  } });
  targetSelect.select.name = 'target_vehicle_id';

  const filterButtons = [
    { id: 'changes', label: 'Only changes', on: true },
    { id: 'all', label: 'All values', on: false },
  ].map((f) => h('button', {
    class: 'btn btn-secondary btn-sm',
    type: 'button',
    dataset: { filter: f.id },
    'aria-pressed': String(f.on),
    onclick: () => {
      state.onlyChanges = f.id === 'changes';
      for (const b of filterButtons) b.setAttribute('aria-pressed', String(b.dataset.filter === f.id));
      renderRows();
    },
  }, f.label));
  const count = h('span', { class: 'toolbar-count', role: 'status' });
  const rowsBody = h('div', { class: 'cfg-preview-rows' }, skeleton(4));
  const result = h('div', { class: 'cfg-preview-result' });
  const applyButton = h('button', { class: 'btn btn-primary', type: 'button', onclick: apply }, icon('check', { size: 16 }), 'Apply');
  const applyError = h('div', { class: 'cfg-preview-error' });

  const made = own ? `Made for ${name(own)}` : 'Made for no vehicle named in the file';
  const note = typeof config?.author_note === 'string' && config.author_note ? config.author_note : null;
  const el = h('section', { class: 'card cfg-preview', id: 'cfg-preview', 'aria-labelledby': 'cfg-preview-title' },
    h('header', { class: 'card-header' },
      h('span', { class: 'card-icon' }, icon('layers', { size: 18 })),
      h('h2', { class: 'card-title', id: 'cfg-preview-title', text: `Preview: ${config?.display_name || own || 'configuration'}` }),
      h('div', { class: 'card-actions' },
        h('button', { class: 'icon-button', type: 'button', 'aria-label': 'Close the preview', title: 'Close the preview', onclick: () => onClose?.() }, icon('close', { size: 16 })))),
    h('div', { class: 'card-body' },
      h('div', { class: 'cfg-preview-facts' },
        h('span', { text: made }),
        note ? h('span', { class: 'cfg-note', text: `“${note}”` }) : null,
        config?.created ? h('span', { class: 'muted', text: formatCreated(config.created) }) : null,
        source ? h('span', { class: 'muted mono small path-text', title: source, text: source }) : null),
      unsafe.length ? warning(unsafe) : null,
      h('div', { class: 'toolbar cfg-preview-toolbar' },
        targetSelect.el,
        h('div', { class: 'cfg-filter', role: 'group', 'aria-label': 'Rows shown' }, filterButtons),
        count),
      rowsBody,
      result,
      h('footer', { class: 'cfg-preview-footer' },
        applyError,
        h('div', { class: 'cfg-preview-apply' },
          h('p', { class: 'cfg-backup-fact' }, icon('shield', { size: 16 }),
            h('span', { text: 'The current values are kept in a vehicle backup before anything is written.' })),
          applyButton))));

  function warning(list) {
    const box = h('div');
    const names = list.slice(0, 3).map((u) => (u.wheel ? `${u.path} of wheel ${u.wheel}` : u.path)).join(', ');
    notice(box, 'warning', `This file holds text that cannot be written into the game’s files (${names}${list.length > 3 ? ', …' : ''}). Applying it will be refused.`);
    return box.firstChild;
  }

  async function load() {
    const asked = state.target;
    replace(rowsBody, skeleton(4));
    count.textContent = '';
    updateApply();
    try {
      const answer = await previewConfig(config, asked, signal);
      if (asked !== state.target) return;
      state.rows = Array.isArray(answer?.diff) ? answer.diff : [];
      renderRows();
    } catch (error) {
      if (error?.name === 'AbortError' || asked !== state.target) return;
      state.rows = null;
      replace(rowsBody, errorBox(error, { title: 'The preview could not be made', onRetry: load }));
    } finally {
      updateApply();
    }
  }

  function renderRows() {
    if (!state.rows) return;
    const { groups, total, changing } = previewGroups(state.rows, { onlyChanges: state.onlyChanges });
    count.textContent = `${plural(changing, 'value')} of ${total} will change`;
    el.dataset.changing = String(changing);
    if (groups.length === 0) {
      replace(rowsBody, h('p', { class: 'muted cfg-preview-empty', text: total === 0 ? 'The file holds no values for this vehicle.' : 'Nothing here would change the vehicle. Choose “All values” to see every value.' }));
      return;
    }
    replace(rowsBody, h('div', { class: 'table-wrap' },
      h('table', { class: 'data-table cfg-preview-table' },
        h('caption', { class: 'visually-hidden', text: `Values of the configuration against ${name(state.target)}` }),
        h('thead', null, h('tr', null,
          h('th', { scope: 'col', text: 'Value' }),
          h('th', { scope: 'col', text: 'Current' }),
          h('th', { scope: 'col', text: 'Configuration' }),
          h('th', { scope: 'col', text: 'Change' }))),
        groups.map((g) => h('tbody', { class: 'cfg-group', dataset: { group: g.key } },
          h('tr', { class: 'cfg-group-head' }, h('th', { scope: 'colgroup', colspan: '4', text: g.title })),
          g.rows.map(row))))));
  }

  function row(r) {
    const change = r.will_change === true;
    return h('tr', { class: ['cfg-row', change && 'is-change'], dataset: { path: String(r.path ?? ''), wheel: r.wheel ?? '', change: String(change) } },
      h('th', { scope: 'row' },
        h('div', { class: 'cfg-label', text: r.label ?? r.path }),
        h('div', { class: 'cfg-path mono', text: r.path === '__sound__' ? 'engine sound set' : r.path })),
      h('td', { class: ['cfg-value', 'mono', r.default_value === null && 'is-unset'], text: formatPreviewValue(r.default_value) }),
      h('td', { class: ['cfg-value', 'mono', r.config_value === null && 'is-unset'], text: formatPreviewValue(r.config_value) }),
      h('td', null, change ? badge('Will change', 'warning') : h('span', { class: 'muted', text: 'Same' })));
  }

  function updateApply() {
    const label = `Apply to ${name(state.target) || 'the vehicle'}`;
    replace(applyButton, icon('check', { size: 16 }), label);
    applyButton.disabled = state.applying || !state.target || !state.rows || unsafe.length > 0;
  }

  async function apply() {
    if (applyButton.disabled) return;
    state.applying = true;
    updateApply();
    replace(applyError);
    applyButton.setAttribute('aria-busy', 'true');
    const to = state.target;
    try {
      const answer = await applyConfig(config, to, signal);
      const message = typeof answer?.message === 'string' && answer.message ? answer.message : `Config applied to ${to}`;
      const box = h('div');
      notice(box, 'success', h('strong', { text: message }), h('div', { class: 'muted', text: 'The values before it are in the vehicle’s backups.' }));
      replace(result, box.firstChild);
      showToast({ kind: 'success', title: message, detail: 'The current values were backed up first' });
      requestAutosave();
      onApplied?.(message, to);
      await load();
    } catch (error) {
      if (error?.name === 'AbortError') return;
      replace(applyError, errorBox(error, { title: `The configuration was not applied to ${name(to)}` }));
    } finally {
      state.applying = false;
      applyButton.removeAttribute('aria-busy');
      updateApply();
    }
  }

  load();
  return { el };
}
