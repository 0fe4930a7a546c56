// Configs & snapshots: shareable vehicle configurations and whole-editor snapshots.

import { renderUnavailable } from '../components/unavailable.js';

export function render({ body }) {
  renderUnavailable(body, {
    iconName: 'layers',
    title: 'Configuration sharing is not available in this build yet.',
    text: 'This area will export and import vehicle configuration files, show what a file changes before you apply it, and save or restore a snapshot of every edited vehicle at once.',
  });
}
