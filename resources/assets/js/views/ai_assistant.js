// AI assistant: a chat about one vehicle's tuning.

import { renderUnavailable } from '../components/unavailable.js';

export function render({ body }) {
  renderUnavailable(body, {
    iconName: 'assistant',
    title: 'The AI assistant is not available in this build yet.',
    text: 'This area will let you talk through one vehicle’s tuning with a remote AI assistant and apply the configuration it proposes. Nothing is sent without your consent.',
  });
}
