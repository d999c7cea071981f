/** The name drawn for an input: its short name when the switcher gave one, else a stand-in. */
export function sourceLabel(source: number, inputNames: ReadonlyMap<number, string>): string {
  const name = inputNames.get(source);
  if (name) return name;
  return source === 0 ? 'BLACK' : `IN ${source}`;
}

export function boxLabel(index: number): string {
  return `Box ${index + 1}`;
}
