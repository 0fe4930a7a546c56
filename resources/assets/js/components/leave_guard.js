// Guards a screen with unsaved edits: links that leave it ask `mayLeave` first,
// and closing or reloading the window asks the browser's own question. The
// guard ends with `signal`.

import { confirmDialog } from './controls.js';

// The question before unsaved edits of `name` are dropped; true to leave.
export function confirmLeave(name) {
  return confirmDialog({
    title: 'Leave without saving?',
    text: `${name} has changes that are not saved. They will be lost.`,
    confirmLabel: 'Discard changes',
    cancelLabel: 'Keep editing',
    danger: true,
  });
}

export function guardLeaving(isDirty, mayLeave, signal) {
  const onClick = async (event) => {
    const link = event.target?.closest?.('a[href^="#"]');
    if (!link || event.defaultPrevented || !isDirty()) return;
    const href = link.getAttribute('href');
    if (href === location.hash) return;
    event.preventDefault();
    if (await mayLeave()) location.hash = href;
  };
  const onBeforeUnload = (event) => {
    if (!isDirty()) return;
    event.preventDefault();
    event.returnValue = '';
  };
  document.addEventListener('click', onClick, true);
  window.addEventListener('beforeunload', onBeforeUnload);
  signal.addEventListener('abort', () => {
    document.removeEventListener('click', onClick, true);
    window.removeEventListener('beforeunload', onBeforeUnload);
  }, { once: true });
}
