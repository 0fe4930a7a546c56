// The desktop window's script bridge. The window puts an object on
// window.haulvaneBridge with two operations that open the system's dialogs:
//   open_folder_dialog()            -> [path] or null when the user cancels
//   open_file_dialog(file_types?)   -> [path, ...] or null
// `file_types` is a list of filters such as "JSON files (*.json)". Either may answer
// directly or with a promise. In a plain browser there is no bridge and views ask
// for typed paths instead.

function bridge() {
  const candidate = typeof window === 'undefined' ? undefined : window.haulvaneBridge;
  return candidate && typeof candidate === 'object' ? candidate : null;
}

export function hasBridge() {
  const b = bridge();
  return !!b && typeof b.open_folder_dialog === 'function' && typeof b.open_file_dialog === 'function';
}

// Resolves with an array of one folder path, or null (cancelled, or no bridge).
export async function pickFolder() {
  if (!hasBridge()) return null;
  return normalise(await bridge().open_folder_dialog());
}

// Resolves with an array of file paths, or null (cancelled, or no bridge). Without
// `fileTypes` the window offers its default filters.
export async function pickFile(fileTypes) {
  if (!hasBridge()) return null;
  const b = bridge();
  const result = Array.isArray(fileTypes) && fileTypes.length > 0 ? b.open_file_dialog(fileTypes) : b.open_file_dialog();
  return normalise(await result);
}

// Windows differ in what they hand back for one choice; the page always gets a
// non-empty array of strings or null.
function normalise(result) {
  if (typeof result === 'string') return result ? [result] : null;
  if (!Array.isArray(result)) return null;
  const paths = result.filter((p) => typeof p === 'string' && p !== '');
  return paths.length > 0 ? paths : null;
}
