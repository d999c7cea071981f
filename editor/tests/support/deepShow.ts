/** A show whose one preset holds lists nested so that the whole file nests `depth` levels deep. */
export function deepShowText(depth: number): string {
  // The root, its presets and the preset itself are three of the levels.
  const lists = depth - 3;
  return `{"schemaVersion":1,"settings":{"frameRateHz":30},"presets":[{"id":"deep","nested":${'['.repeat(lists)}${']'.repeat(lists)}}]}`;
}
