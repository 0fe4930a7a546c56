// The reason beside a field, as text and never only as a tooltip: an error
// (the value is refused and Save stays unavailable) or a warning (the value
// can be saved, but it is far from what the game uses).
//
// How to use: put note.el right after the control, in a table cell too; give
// the control aria-describedby=note.id; call note.show({error, warning},
// control) after every change. The control is marked aria-invalid on an
// error and data-warning on a warning.

import { h } from '../dom.js';
import { icon } from '../icons.js';
import { nextId } from './controls.js';

export function createFieldNote() {
  const id = nextId('note');
  const el = h('div', { class: 'field-note', id, role: 'status' });
  return {
    el,
    id,
    show({ error = null, warning = null } = {}, control = null) {
      const text = error ?? warning ?? '';
      el.className = ['field-note', error ? 'field-error' : warning ? 'field-warning' : ''].filter(Boolean).join(' ');
      el.replaceChildren(...(text ? [icon(error ? 'alert' : 'info', { size: 14 }), h('span', { text })] : []));
      if (!control) return;
      if (error) control.setAttribute('aria-invalid', 'true');
      else control.removeAttribute('aria-invalid');
      if (warning && !error) control.dataset.warning = 'true';
      else delete control.dataset.warning;
    },
  };
}
