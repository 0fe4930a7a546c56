// The change-log table of a save: one row per entry {field, from, to,
// category}, as a save answers it and as a backup's changelog.json stores it.

import { changeTable } from '../../components/change_table.js';

const CATEGORY_LABELS = {
  general: 'General',
  difficulty: 'Difficulty',
  recovery: 'Recovery',
  resources: 'Resources',
  maps: 'Maps',
  trucks: 'Trucks',
  buildings: 'Buildings',
  stats: 'Statistics',
};

export function changeLogTable(entries, { caption } = {}) {
  const rows = (Array.isArray(entries) ? entries : []).filter((e) => e && typeof e === 'object')
    .map((e) => ({ field: e.field, from: e.from, to: e.to, group: e.category }));
  return changeTable(rows, { caption, groupName: (c) => CATEGORY_LABELS[c] ?? String(c ?? '') });
}
