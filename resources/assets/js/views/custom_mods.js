// Custom mods: installing mod folders made by others.

import { renderUnavailable } from '../components/unavailable.js';

export function render({ body }) {
  renderUnavailable(body, {
    iconName: 'package',
    title: 'Installing custom mods is not available in this build yet.',
    text: 'This area will install mod folders made by others into the game, keep a backup of every file they replace, and let you uninstall or reapply them.',
  });
}
