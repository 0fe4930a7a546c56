// The tire picker of a wheel on the vehicle page: the wheel's model, and a
// dialog with the catalogue's tire pictures (the vehicle's own first, marked
// by position), the track-like models with their sizes and every wheel model
// of the game with width, radius and mass. Choosing a model sets the wheel's
// model field as an unsaved change.

import { h, replace } from '../../dom.js';
import { icon } from '../../icons.js';
import { nextId } from '../../components/controls.js';
import { errorBox } from '../../components/error_box.js';
import { badge, skeleton } from '../../components/ui.js';
import { modelSize, pickerTires } from './backups_model.js';
import { tireCatalog, wheelModels } from './backups_api.js';

// field: the wheel's model field; edits: the page's VehicleEdits; onEdit()
// after a choice; lists(): the page's one load of {catalogue, models}.
export function tirePicker({ vid, wheel, field, edits, onEdit, lists }) {
  const current = h('span', { class: 'veh-wheel-model mono', title: 'Wheel model' });
  const open = h('button', { class: 'btn btn-secondary btn-sm veh-tire-open', type: 'button', 'aria-label': `Choose a tire for wheel ${wheel}`, onclick: () => show() }, icon('layers', { size: 16 }), 'Choose tire…');
  const el = h('div', { class: 'veh-tire-field', dataset: { wheel, path: field.path, scope: 'wheel' } }, current, open);

  function mark() {
    current.textContent = edits.value(field.key) || '—';
    el.classList.toggle('is-edited', edits.isEdited(field.key));
  }

  function choose(name, dialog) {
    edits.input(field.key, name);
    mark();
    onEdit?.();
    dialog.close();
  }

  async function show() {
    const titleId = nextId('tire-title');
    const body = h('div', { class: 'veh-tire-body' }, skeleton(4));
    const close = h('button', { class: 'icon-button', type: 'button', 'aria-label': 'Close', onclick: () => dialog.close() }, icon('close', { size: 18 }));
    const dialog = h('dialog', { class: 'dialog veh-tire-dialog', 'aria-labelledby': titleId },
      h('div', { class: 'dialog-head' }, h('h2', { class: 'dialog-title', id: titleId, text: `Tire for wheel ${wheel} of ${vid}` }), close),
      body);
    dialog.addEventListener('close', () => dialog.remove());
    document.body.append(dialog);
    dialog.showModal();
    try {
      const { catalogue, models } = await lists();
      replace(body, content(catalogue, models, dialog));
    } catch (error) {
      if (error?.name !== 'AbortError') replace(body, errorBox(error, { title: 'The tire catalogue could not be read' }));
    }
  }

  function content(catalogue, models, dialog) {
    const now = edits.value(field.key);
    const tires = pickerTires(catalogue);
    const pick = (name) => h('button', { class: 'btn btn-secondary btn-sm', type: 'button', 'aria-label': `Use ${name}`, disabled: name === now, onclick: () => choose(name, dialog) }, name === now ? 'In use' : 'Use');
    const filter = h('input', { class: 'input veh-tire-search', type: 'search', placeholder: 'Filter wheel models', 'aria-label': 'Filter wheel models' });
    const rows = h('tbody');
    const list = Array.isArray(models) ? models : [];
    const fill = () => {
      const q = filter.value.trim().toLowerCase();
      replace(rows, list.filter((m) => !q || String(m.name).toLowerCase().includes(q)).map((m) => h('tr', { dataset: { model: m.name }, class: m.name === now ? 'is-current' : null },
        h('th', { scope: 'row', class: 'mono', text: m.name }),
        ['width', 'radius', 'mass'].map((k) => h('td', { class: 'num-cell', text: typeof m[k] === 'number' ? String(m[k]) : '—' })),
        h('td', null, pick(m.name)))));
    };
    filter.addEventListener('input', fill);
    fill();
    const tracks = Array.isArray(catalogue?.tracks) ? catalogue.tracks : [];
    return [
      h('section', { class: 'veh-tire-section', 'aria-label': 'Tire pictures' },
        h('h3', { class: 'veh-group-title', text: 'Tires by truck model' }),
        h('p', { class: 'muted small', text: tires.some((t) => t.own) ? 'The tires this truck comes with are first. Pick the model to use from the lists below.' : 'Pick the model to use from the lists below.' }),
        h('ul', { class: 'veh-tire-grid' }, tires.map((t) => h('li', { class: ['veh-tire', t.own && 'is-own'], dataset: { file: t.file } },
          h('img', { src: t.url, alt: t.display, width: 96, height: 96, loading: 'lazy' }),
          h('span', { class: 'veh-tire-name', text: t.display }),
          t.own ? badge(t.posLabel, 'info', { title: 'A tire of this truck' }) : t.posLabel ? h('span', { class: 'muted small', text: t.posLabel }) : null)))),
      h('section', { class: 'veh-tire-section', 'aria-label': 'Tracks' },
        h('h3', { class: 'veh-group-title', text: 'Tracks and rollers' }),
        tracks.length
          ? h('ul', { class: 'veh-track-list' }, tracks.map((t) => h('li', { class: 'veh-track', dataset: { model: t.nameTpl } },
              h('span', { class: 'veh-track-name', text: t.display }),
              h('span', { class: 'mono small', text: t.nameTpl }),
              h('span', { class: 'muted small', text: modelSize(t) }),
              pick(t.nameTpl))))
          : h('p', { class: 'muted small', text: 'The game pak names no track-like wheel models.' })),
      h('section', { class: 'veh-tire-section', 'aria-label': 'Wheel models' },
        h('h3', { class: 'veh-group-title', text: 'Wheel models' }),
        filter,
        h('div', { class: 'table-wrap veh-tire-models' },
          h('table', { class: 'data-table' },
            h('caption', { class: 'visually-hidden', text: 'Wheel models' }),
            h('thead', null, h('tr', null, ['Model', 'Width', 'Radius', 'Mass', ''].map((t) => h('th', { scope: 'col', text: t })))),
            rows))),
    ];
  }

  mark();
  return { el, update: mark };
}

// One load of the two lists for a page, shared by its pickers.
export function pickerLists(vid, signal) {
  let loading = null;
  return () => {
    loading ??= Promise.all([tireCatalog(vid, signal), wheelModels(signal)]).then(([catalogue, models]) => ({ catalogue, models }));
    loading.catch(() => {
      loading = null;
    });
    return loading;
  };
}
