// Built-in mods: the menu of ready-made gameplay mods.

import { renderUnavailable } from '../components/unavailable.js';

export function render({ body }) {
  renderUnavailable(body, {
    iconName: 'toggles',
    title: 'The built-in mod menu is not available in this build yet.',
    text: 'This area will offer ready-made gameplay mods for the economy, machines and the world that you switch on and adjust with a few settings.',
  });
}
