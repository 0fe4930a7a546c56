// The autosave status with "Re-apply my edits": the line "Last autosave:
// <time>, N vehicles, M changes" and the one-click way back after the game
// replaced its archive, which writes the latest autosave into the game pak
// through the apply stream and shows its progress. Home and the Configs &
// snapshots screen both show it.

import { h, replace } from '../../dom.js';
import { icon } from '../../icons.js';
import { createProgress } from '../../progress.js';
import { showToast, toastError } from '../../toast.js';
import { confirmDialog } from '../../components/controls.js';
import { applySnapshotStream, autosaveStatus, latestAutosave } from './api.js';
import { autosaveHasEdits, autosaveLine, formatCreated, plural } from './model.js';

// onApplied(event): after a re-apply finished ("done"); hint: a line below.
export function createAutosaveStatus({ signal, onApplied, hint } = {}) {
  const line = h('p', { class: 'autosave-line', role: 'status', text: 'Looking for the autosave…' });
  const button = h('button', { class: 'btn btn-primary', type: 'button', disabled: true, onclick: reapply },
    icon('refresh', { size: 16 }), 'Re-apply my edits');
  const operation = h('div', { class: 'autosave-operation' });
  const el = h('div', { class: 'autosave', dataset: { state: 'loading' } },
    h('div', { class: 'autosave-row' }, line, button),
    hint ? h('p', { class: 'muted small', text: hint }) : null,
    operation);
  let status = null;

  async function refresh() {
    try {
      status = await autosaveStatus(signal);
    } catch (error) {
      if (error?.name === 'AbortError') return;
      status = null;
      line.textContent = `The autosave could not be read: ${error.message}`;
      el.dataset.state = 'error';
      button.disabled = true;
      return;
    }
    line.textContent = autosaveLine(status);
    el.dataset.state = status?.exists ? 'found' : 'none';
    button.disabled = !autosaveHasEdits(status);
    button.title = button.disabled ? 'The autosave holds no edited vehicle' : 'Write the edits of the last autosave into the game pak again';
  }

  async function reapply() {
    if (!autosaveHasEdits(status)) return;
    const ok = await confirmDialog({
      title: 'Re-apply your edits?',
      text: [
        `The autosave of ${formatCreated(status.created)} holds ${plural(status.vehicle_count, 'vehicle')} with ${plural(status.total_changes, 'change')}.`,
        'Its values are written into the game pak again, for example after the game replaced its archive with an update.',
      ],
      confirmLabel: 'Re-apply my edits',
    });
    if (!ok) return;
    button.disabled = true;
    const progress = createProgress({
      title: 'Re-applying your edits',
      describeItem: (e) => (e.skipped ? `${e.vid} is not in the game pak, skipped` : `Wrote ${e.vid}`),
    });
    replace(operation, progress.el);
    try {
      const latest = await latestAutosave(signal);
      const last = await progress.run((deliver) => applySnapshotStream({ vehicles: latest?.vehicles ?? {} }, deliver, signal));
      if (last?.type === 'done') {
        showToast({ kind: 'success', title: last.message || 'Your edits were applied again' });
        onApplied?.(last);
      }
    } catch (error) {
      if (error?.name === 'AbortError') return;
      progress.fail(error.message);
      toastError(error);
    } finally {
      button.disabled = !autosaveHasEdits(status);
    }
  }

  refresh();
  return { el, refresh };
}
