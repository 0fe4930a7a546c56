// The search the lists share: free of the DOM so node can test the screens'
// models that use it.

const words = (query) => String(query ?? '').toLowerCase().split(/\s+/).filter(Boolean);

// Every word of the query occurs in the name or the id, in any letter case.
export function matchesQuery(item, query) {
  const hay = `${item?.name ?? ''} ${item?.id ?? ''}`.toLowerCase();
  return words(query).every((w) => hay.includes(w));
}
