// "Factory reset all vehicles" on the vehicle list: the operation the list's
// progress panel runs, behind a confirmation.

import { confirmDialog } from '../../components/controls.js';
import { cancelResetAll, resetAllFactory } from './backups_api.js';

export const FACTORY_RESET = {
  label: 'Factory reset all vehicles',
  title: 'Resetting every vehicle to its factory values',
  start: resetAllFactory,
  cancel: cancelResetAll,
  confirm: () => confirmDialog({
    title: 'Reset every vehicle to its factory values?',
    text: [
      'Every vehicle the factory values name gets them back in the game pak, in one write. Your tuning of all of them is lost.',
      'No backup entries are made. To keep the current state, choose “Back up game pak now” under Backups first.',
      'Cancel stops before the next vehicle; the vehicles prepared until then are still written.',
    ],
    confirmLabel: 'Reset all vehicles',
    danger: true,
  }),
  describeDone: (e) => {
    const parts = [`${e.reset ?? 0} of ${e.total ?? 0} ${e.total === 1 ? 'vehicle' : 'vehicles'} reset`];
    if (e.failed) parts.push(`${e.failed} failed`);
    return parts.join(' · ');
  },
  failures: (e) => (Array.isArray(e.failures) ? e.failures.map((id) => ({ id: String(id), reason: '' })) : []),
  failureTitle: (n) => `${n} ${n === 1 ? 'vehicle was' : 'vehicles were'} not reset`,
};
