// A labelled path input with a "Browse…" button that opens the window's folder or
// file dialog. Without the desktop bridge (a plain browser) the button is left out
// and the path is typed.

import { h, replace } from '../dom.js';
import { icon } from '../icons.js';
import { hasBridge, pickFile, pickFolder } from '../bridge.js';
import { errorBox } from './error_box.js';

let fieldCount = 0;

// kind: 'folder' | 'file'; fileTypes: filters for the file dialog; onChange(value)
// runs when the user types (on change) or picks a path. `trailing` nodes (such as
// the button that uses the path) follow Browse… in the same row; `describedBy` is
// the id of an element that describes the input (its status or error).
export function createPathField({ label, kind = 'folder', fileTypes, value = '', placeholder, hint, onChange, name, trailing, describedBy } = {}) {
  const id = `path-field-${++fieldCount}`;
  const input = h('input', {
    class: 'input input-path',
    id,
    name,
    type: 'text',
    spellcheck: 'false',
    autocomplete: 'off',
    'aria-describedby': [hint && `${id}-hint`, describedBy].filter(Boolean).join(' ') || null,
    placeholder: placeholder ?? (kind === 'folder' ? 'Folder path' : 'File path'),
    onchange: () => onChange?.(input.value),
  });
  input.value = value;

  const browse = hasBridge()
    ? h('button', { class: 'btn btn-secondary', type: 'button', onclick: pick }, icon('folder', { size: 16 }), 'Browse…')
    : null;

  async function pick() {
    browse.disabled = true;
    try {
      const paths = kind === 'folder' ? await pickFolder() : await pickFile(fileTypes);
      if (paths) {
        input.value = paths[0];
        onChange?.(input.value);
      }
    } finally {
      browse.disabled = false;
    }
  }

  const el = h(
    'div',
    { class: 'field path-field' },
    label ? h('label', { class: 'field-label', for: id, text: label }) : null,
    h('div', { class: 'path-field-row' }, input, browse, trailing ?? null),
    hint ? h('div', { class: 'field-hint', id: `${id}-hint`, text: hint }) : null,
  );

  return {
    el,
    input,
    get value() {
      return input.value.trim();
    },
    set value(v) {
      input.value = v ?? '';
    },
  };
}

// A form of one path field and its submit button, with a status below that the
// field is described by. On submit: before() may refuse (resolves false); then
// submit() runs while the form is busy, and a failure marks the field and shows
// the error (headed `failTitle`) in the status. Returns {el, field, status}.
export function createPathForm({ className, label, statusClass, submitLabel, field: options, before, submit, failTitle }) {
  const status = h('div', { class: statusClass, id: statusClass });
  const button = h('button', { class: 'btn btn-primary', type: 'submit' }, submitLabel);
  const field = createPathField({ ...options, trailing: button, describedBy: status.id });
  let busy = false;
  const el = h('form', {
    class: className,
    novalidate: true,
    'aria-label': label,
    onsubmit: async (event) => {
      event.preventDefault();
      if (busy) return;
      if (before && !(await before())) return;
      busy = true;
      button.disabled = true;
      el.setAttribute('aria-busy', 'true');
      try {
        await submit();
      } catch (error) {
        field.input.setAttribute('aria-invalid', 'true');
        replace(status, errorBox(error, failTitle ? { title: failTitle } : undefined));
      } finally {
        busy = false;
        button.disabled = false;
        el.removeAttribute('aria-busy');
      }
    },
  }, field.el, status);
  return { el, field, status };
}
