// Vehicles: tuning the trucks of the game.

import { renderUnavailable } from '../components/unavailable.js';

export function render({ body }) {
  renderUnavailable(body, {
    iconName: 'truck',
    title: 'Vehicle tuning is not available in this build yet.',
    text: 'This area will list the game’s trucks and let you tune engine, gearbox, suspension, wheels and work equipment, with a backup before every change and a way back to the factory values.',
  });
}
