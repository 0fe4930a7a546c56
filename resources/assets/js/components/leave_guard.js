// Guards a screen with unsaved edits against every way of leaving it: a link
// (the navigation, an editor's back arrow, a tile), the browser's Back and
// Forward buttons, an address typed or changed by hand (the frame passes each
// hash change through mayChangeHash), and closing or reloading the window (the
// browser's own question). One guard is active at a time, the shown screen's.
//
// How to use: call guardLeaving(isDirty, mayLeave, signal) when the screen has
// an item open (the editor flow does); the guard ends with `signal`. A screen
// that moves on by itself after asking goes through navigate(href), so that
// the question is not asked twice.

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

let active = null; // {isDirty, mayLeave} of the shown screen
let agreed = null; // a hash the user already agreed to go to
let asking = false;

export function guardLeaving(isDirty, mayLeave, signal) {
  const guard = { isDirty, mayLeave };
  active = guard;
  const onClick = async (event) => {
    const link = event.target?.closest?.('a[href^="#"]');
    if (!link || event.defaultPrevented || !isDirty()) return;
    const href = link.getAttribute('href');
    if (href === location.hash) return;
    event.preventDefault();
    if (await mayLeave()) navigate(href);
  };
  const onBeforeUnload = (event) => {
    if (!isDirty()) return;
    event.preventDefault();
    event.returnValue = '';
  };
  document.addEventListener('click', onClick, true);
  window.addEventListener('beforeunload', onBeforeUnload);
  signal.addEventListener('abort', () => {
    if (active === guard) active = null;
    document.removeEventListener('click', onClick, true);
    window.removeEventListener('beforeunload', onBeforeUnload);
  }, { once: true });
}

// Goes to `href` without asking again.
export function navigate(href) {
  agreed = href;
  location.hash = href;
}

// For the frame, after the address changed from hash `from` to hash `to`:
// resolves true when the change may go ahead. While the question is open the
// address shows `from` again; when the user keeps the edits it stays so, and
// when they let them go it becomes `to` in the same history entry.
export async function mayChangeHash(from, to) {
  if (agreed === to) {
    agreed = null;
    return true;
  }
  agreed = null;
  if (!active || !active.isDirty()) return true;
  history.replaceState(null, '', from || '#');
  if (asking) return false;
  asking = true;
  try {
    if (!(await active.mayLeave())) return false;
  } finally {
    asking = false;
  }
  history.replaceState(null, '', to);
  return true;
}
