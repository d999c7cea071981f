/** A deep copy of JSON data: records, poses and snapshots are plain JSON throughout the Editor. */
export function deepCopy<T>(value: T): T {
  return value === undefined ? value : (JSON.parse(JSON.stringify(value)) as T);
}
