// A label made from a key that no label table names, free of the DOM:
// "averageConvoySpeed" -> "Average convoy speed", "sub_mud" -> "Sub mud"; words in
// capitals stay as they are ("maxAIConvoys" -> "Max AI convoys").
export function labelFromKey(key) {
  const words = String(key)
    .replace(/[_.]/g, ' ')
    .replace(/([a-z0-9])([A-Z])/g, '$1 $2')
    .replace(/([A-Z]+)([A-Z][a-z])/g, '$1 $2')
    .split(/\s+/)
    .filter(Boolean)
    .map((w) => (/^[A-Z0-9]{2,}$/.test(w) ? w : w.toLowerCase()));
  if (words.length === 0) return String(key);
  return [words[0][0].toUpperCase() + words[0].slice(1), ...words.slice(1)].join(' ');
}
