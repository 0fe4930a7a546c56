// Saves: editing a save slot of the game.

import { renderUnavailable } from '../components/unavailable.js';

export function render({ body }) {
  renderUnavailable(body, {
    iconName: 'save',
    title: 'Save editing is not available in this build yet.',
    text: 'This area will open the game’s save slots so you can change company details, money, experience, trucks and map progress. Each slot will be backed up before it is changed.',
  });
}
